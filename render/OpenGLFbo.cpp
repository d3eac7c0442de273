/*
 * Manages OpenGL frame buffer objects that each have one colour texture. It creates them with a
 * new texture, wraps ones made elsewhere by reading back their attachment, clears them, blits
 * between them, and deletes their names through the context hold. Each constructor binds the
 * buffer, checks that it is complete, clears it to opaque black and unbinds it. An incomplete
 * buffer's status becomes a text line for standard output and, once per run, for the console. The
 * largest usable side is the least of the context's limits and a fixed cap.
 */
#include "render/OpenGLFbo.h"

#include "foundation/diagnostics/Console.h"

#include <algorithm>
#include <atomic>
#include <iostream>

namespace quenlark::lumatrope {

namespace {

// Clears the bound frame buffer and waits for the clear: Mesa's software rasteriser (22.3)
// can lose a clear that no draw follows before the frame buffer binding moves on, as when
// two buffers are cleared one after the other.
void clearBound(float alpha) {
    glClearColor(0.0f, 0.0f, 0.0f, alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
}

void clearBoundToOpaqueBlack() {
    clearBound(1.0f);
}

GLuint colorAttachmentOfBound() {
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return static_cast<GLuint>(name);
}

// GL 3.2 cannot say which target a texture was made for, but binding it to another one
// fails: rectangle textures fail as 2D ones.
GLenum targetOfTexture(GLuint name) {
    // Drains earlier errors so that the check below sees only the result of this bind.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindTexture(GL_TEXTURE_2D, name);
    const bool isTwoDimensional = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    return isTwoDimensional ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE;
}

} // namespace

OpenGLFbo::OpenGLFbo(glm::ivec2 size, TextureFormat format)
    : width(size.x), height(size.y), colorTexture(std::make_shared<OpenGLTexture>(size, format)) {
    glGenFramebuffers(1, &id);
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    // The attachment and the draw buffer must be set before the status check, which judges the
    // buffer as it is bound now.
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorTexture->getId(), 0);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    checkFramebufferStatus();
    clearBoundToOpaqueBlack();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OpenGLFbo::OpenGLFbo(GLuint name, glm::ivec2 size, bool isNotOwned)
    : id(name), width(size.x), height(size.y), notOwned(isNotOwned) {
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    // Reads the colour attachment name from the bound buffer, which is why the bind comes first.
    const GLuint attachment = colorAttachmentOfBound();
    colorTexture = std::make_shared<OpenGLTexture>(targetOfTexture(attachment), attachment, true, true);
    checkFramebufferStatus();
    clearBoundToOpaqueBlack();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OpenGLFbo::~OpenGLFbo() {
    if (id != 0 && !notOwned)
        contextHold.release([this] { glDeleteFramebuffers(1, &id); });
}

void OpenGLFbo::blitTo(const std::shared_ptr<Fbo>& destination, glm::ivec4 sourceRect,
                       glm::ivec4 destinationRect) {
    const auto* target = dynamic_cast<const OpenGLFbo*>(destination.get());
    // A destination of another Fbo type is skipped, since only an OpenGL name can be bound for the
    // blit.
    if (target == nullptr)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, id);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->getId());
    glBlitFramebuffer(sourceRect.x, sourceRect.y, sourceRect.z, sourceRect.w, destinationRect.x,
                      destinationRect.y, destinationRect.z, destinationRect.w, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

void OpenGLFbo::blitTo(const std::shared_ptr<Fbo>& destination) {
    if (destination)
        blitTo(destination, getBounds(), destination->getBounds());
}

void OpenGLFbo::clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, id);
    clearBound(0.0f);
    // Leaves frame buffer 0 bound, not whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::string framebufferStatusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
        return {};
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "Framebuffer incomplete: incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "Framebuffer incomplete: missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "Framebuffer incomplete: missing draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "Framebuffer incomplete: missing read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "Unsupported framebuffer format";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "Framebuffer incomplete: incomplete multisample";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "Framebuffer incomplete: not all attached images are layered";
    default:
        // Also covers the zero that glCheckFramebufferStatus returns when it fails.
        return "Framebuffer invalid: unknown reason";
    }
}

// Standard output has every line; the console, where the user looks, the first only: a
// frame buffer that cannot be complete is usually asked for again and again.
void checkFramebufferStatus() {
    const std::string text = framebufferStatusText(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    if (text.empty())
        return;
    std::cout << text << std::endl;
    static std::atomic<bool> toldTheConsole{false};
    // The exchange lets only one caller, across threads, see false.
    if (!toldTheConsole.exchange(true))
        foundation::Console::write(foundation::ConsoleMessage(
            2,
            text + ": what is drawn into it is lost (is the render size larger than the graphics allow?)"));
}

int largestFrameBufferSide() {
    GLint textureSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSide);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // With a texture limit of 32768 and viewport limits of 32768 by 32768, the cap gives 16384; a
    // texture limit of 8192 gives 8192.
    return std::min({static_cast<int>(textureSide), static_cast<int>(viewport[0]),
                     static_cast<int>(viewport[1]), largestFrameBufferSideEver});
}

} // namespace quenlark::lumatrope
