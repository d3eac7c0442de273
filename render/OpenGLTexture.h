#pragma once

#include "platform/gl/GlContextHold.h"
#include "render/Texture.h"

#include <cstdint>
#include <epoxy/gl.h>

namespace quenlark::lumatrope {

// A texture on OpenGL 3.2. Constructors leave texture 0 bound on the active unit.
class OpenGLTexture : public Texture {
  public:
    // An empty GL_TEXTURE_2D; its contents are undefined until drawn.
    OpenGLTexture(glm::ivec2 size, TextureFormat format);
    // An uploaded GL_TEXTURE_2D. `pixelFormat` and `pixelType` describe the source (bytes
    // unless said otherwise: the format's float32 chooses the storage only). Rows are
    // `unpackRowLength` pixels apart (0: `size.x`), each starting on a multiple of
    // `unpackAlignment` bytes; both unpack settings go back to GL's defaults afterwards.
    OpenGLTexture(const void* pixels, GLenum pixelFormat, GLenum internalFormat, glm::ivec2 size,
                  int unpackRowLength, TextureFormat format, int unpackAlignment = 1,
                  GLenum pixelType = GL_UNSIGNED_BYTE);
    // Sends new pixels over the whole of an uploaded texture, described as for the
    // constructor above; the unpack settings go back to GL's defaults afterwards.
    void replacePixels(const void* pixels, GLenum pixelFormat, int unpackRowLength, int unpackAlignment = 1,
                       GLenum pixelType = GL_UNSIGNED_BYTE);
    // Wraps a texture made elsewhere: the format is read from it (flipped excepted), then
    // applied again to all wrap axes and both filters. Not deleted when `notOwned`.
    OpenGLTexture(GLenum target, GLuint name, bool flipped, bool notOwned);
    ~OpenGLTexture() override;

    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    glm::ivec2 getSize() const override { return {width, height}; }
    glm::ivec4 getBounds() const override { return {0, 0, width, height}; }
    TexCoordRect getTexCoords() const override;

    GLuint getId() const { return id; }
    GLenum getTarget() const { return target; }

  private:
    void applyFormat() const;
    void readFormatBack();

    // First, so that it ends last: the names are freed in the context that made them.
    platform::gl::GlContextHold contextHold;
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    int32_t width = 0;
    int32_t height = 0;
    bool notOwned = false;
};

} // namespace quenlark::lumatrope
