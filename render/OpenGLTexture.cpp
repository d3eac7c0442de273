/*
 * Creates, fills and wraps GL textures, and keeps each one's size and format in step with GL's
 * state. Every path binds the texture to its target, applies the format's wrap and filter through
 * applyFormat, does its work and then binds 0 again. Uploads run inside a ScopedUnpackLayout, so
 * GL's row length and alignment return to their defaults afterwards. Textures made elsewhere first
 * have their format read back from GL by readFormatBack.
 */
#include "render/OpenGLTexture.h"

namespace quenlark::lumatrope {

namespace {

GLint glWrapMode(int wrapMode) {
    switch (wrapMode) {
    case WrapMode::Repeat:
        return GL_REPEAT;
    case WrapMode::MirroredRepeat:
        return GL_MIRRORED_REPEAT;
    default:
        // Any other value clamps, ClampToEdge included.
        return GL_CLAMP_TO_EDGE;
    }
}

GLint getParameter(GLenum target, GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}

GLint getLevelParameter(GLenum target, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, 0, name, &value);
    return value;
}

// Describes the rows of one upload to GL, then puts GL's defaults back (rows of the
// image's width, each starting on a multiple of 4 bytes), which the program keeps
// between uploads.
class ScopedUnpackLayout {
  public:
    ScopedUnpackLayout(int rowLength, int alignment) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    ~ScopedUnpackLayout() {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    ScopedUnpackLayout(const ScopedUnpackLayout&) = delete;
    ScopedUnpackLayout& operator=(const ScopedUnpackLayout&) = delete;
};

} // namespace

OpenGLTexture::OpenGLTexture(glm::ivec2 size, TextureFormat textureFormat)
    : Texture(textureFormat), width(size.x), height(size.y) {
    glGenTextures(1, &id);
    glBindTexture(target, id);
    applyFormat();
    // A null pointer only allocates storage: 32-bit floats with float32, bytes otherwise.
    glTexImage2D(target, 0, format.float32 ? GL_RGBA32F : GL_RGBA, width, height, 0, GL_RGBA,
                 format.float32 ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(target, 0);
}

OpenGLTexture::OpenGLTexture(const void* pixels, GLenum pixelFormat, GLenum internalFormat, glm::ivec2 size,
                             int unpackRowLength, TextureFormat textureFormat, int unpackAlignment,
                             GLenum pixelType)
    : Texture(textureFormat), width(size.x), height(size.y) {
    glGenTextures(1, &id);
    glBindTexture(target, id);
    applyFormat();
    {
        // For example, a source 100 pixels wide stored in rows of 128 pixels passes 128 here; with
        // alignment 1, each row may begin at any byte.
        const ScopedUnpackLayout layout(unpackRowLength, unpackAlignment);
        glTexImage2D(target, 0, static_cast<GLint>(internalFormat), width, height, 0, pixelFormat, pixelType,
                     pixels);
    }
    glBindTexture(target, 0);
}

void OpenGLTexture::replacePixels(const void* pixels, GLenum pixelFormat, int unpackRowLength,
                                  int unpackAlignment, GLenum pixelType) {
    glBindTexture(target, id);
    {
        const ScopedUnpackLayout layout(unpackRowLength, unpackAlignment);
        // This covers all of level 0 at the size recorded at construction, so the source must hold
        // at least that many pixels.
        glTexSubImage2D(target, 0, 0, 0, width, height, pixelFormat, pixelType, pixels);
    }
    glBindTexture(target, 0);
}

OpenGLTexture::OpenGLTexture(GLenum textureTarget, GLuint name, bool flipped, bool isNotOwned)
    : Texture(TextureFormat{}), id(name), target(textureTarget), notOwned(isNotOwned) {
    glBindTexture(target, id);
    // Reading comes before applyFormat, so applying writes back what the texture already had,
    // apart from the flipped flag and any wrap or filter that readFormatBack cannot express.
    readFormatBack();
    format.flipped = flipped;
    applyFormat();
    width = getLevelParameter(target, GL_TEXTURE_WIDTH);
    height = getLevelParameter(target, GL_TEXTURE_HEIGHT);
    glBindTexture(target, 0);
}

OpenGLTexture::~OpenGLTexture() {
    if (id != 0 && !notOwned)
        contextHold.release([this] { glDeleteTextures(1, &id); });
}

TexCoordRect OpenGLTexture::getTexCoords() const {
    // Rectangle textures are addressed in texels and the others from 0 to 1. A 1920 by 1080
    // rectangle texture spans 0 to 1920 and 0 to 1080, and flipped swaps the two t values.
    const float s1 = target == GL_TEXTURE_RECTANGLE ? static_cast<float>(width) : 1.0f;
    const float top = target == GL_TEXTURE_RECTANGLE ? static_cast<float>(height) : 1.0f;
    if (format.flipped)
        return {0.0f, top, s1, 0.0f};
    return {0.0f, 0.0f, s1, top};
}

void OpenGLTexture::applyFormat() const {
    const GLint wrap = glWrapMode(format.wrapMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    const GLint filter = format.linearFilter != 0 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

void OpenGLTexture::readFormatBack() {
    // Any other internal format reads as not float32, including half-float ones.
    format.float32 = getLevelParameter(target, GL_TEXTURE_INTERNAL_FORMAT) == GL_RGBA32F;
    const GLint wrap = getParameter(target, GL_TEXTURE_WRAP_S);
    format.wrapMode = wrap == GL_REPEAT            ? WrapMode::Repeat
                      : wrap == GL_MIRRORED_REPEAT ? WrapMode::MirroredRepeat
                                                   : WrapMode::ClampToEdge;
    // Only GL_NEAREST counts as nearest. Mipmap minifying filters read as linear and are then
    // replaced by plain GL_LINEAR in applyFormat.
    format.linearFilter = getParameter(target, GL_TEXTURE_MIN_FILTER) == GL_NEAREST ? 0 : 1;
}

} // namespace quenlark::lumatrope
