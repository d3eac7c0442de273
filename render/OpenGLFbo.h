#pragma once

#include "platform/gl/GlContextHold.h"
#include "render/Fbo.h"
#include "render/OpenGLTexture.h"

#include <epoxy/gl.h>
#include <string>

namespace quenlark::lumatrope {

// A frame buffer object on OpenGL 3.2 with one colour texture at attachment 0.
// Constructors leave frame buffer 0 bound.
class OpenGLFbo : public Fbo {
  public:
    // A new colour texture of that size and format, cleared to opaque black.
    OpenGLFbo(glm::ivec2 size, TextureFormat format);
    // Wraps a frame buffer made elsewhere, with its colour attachment as a flipped texture
    // that is never deleted here; the frame buffer is cleared to opaque black and is not
    // deleted when `notOwned`.
    OpenGLFbo(GLuint name, glm::ivec2 size, bool notOwned);
    ~OpenGLFbo() override;

    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    glm::ivec2 getSize() const override { return {width, height}; }
    glm::ivec4 getBounds() const override { return {0, 0, width, height}; }
    // The destination must be an OpenGLFbo; the read and draw bindings stay as set.
    void blitTo(const std::shared_ptr<Fbo>& destination, glm::ivec4 sourceRect,
                glm::ivec4 destinationRect) override;
    void blitTo(const std::shared_ptr<Fbo>& destination) override;
    std::shared_ptr<Texture> getColorTexture() const override { return colorTexture; }
    bool isFloat32() const override { return colorTexture->getFormat().float32; }
    void clear() override;

    GLuint getId() const { return id; }

  private:
    // First, so that it ends last: the names are freed in the context that made them.
    platform::gl::GlContextHold contextHold;
    GLuint id = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool notOwned = false;
    std::shared_ptr<OpenGLTexture> colorTexture;
};

// The line written for a frame buffer status; empty for a complete frame buffer.
std::string framebufferStatusText(GLenum status);
// Writes the status line of the frame buffer bound to GL_FRAMEBUFFER to standard output
// when it is incomplete, and the first such line of the run to the console. The frame
// buffer stays in use either way.
void checkFramebufferStatus();

// The longest side a frame buffer may have on the current context: its largest texture and
// viewport, and never above largestFrameBufferSideEver (the side decoded and captured
// pictures are held to, platform::media::Nv12Frame::largestSide, which this layer does not
// reach).
constexpr int largestFrameBufferSideEver = 16384;
int largestFrameBufferSide();

} // namespace quenlark::lumatrope
