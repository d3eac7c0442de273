#pragma once

#include "platform/gl/GlSurface.h"

#include <memory>

namespace quenlark::platform::gl {

class GlContext;

// An off-screen surface with a default frame buffer of its own, for work that needs
// frame buffer 0 without a window. Holds its context.
class PbufferSurface : public GlSurface {
  public:
    PbufferSurface(GlContext& context, glm::ivec2 size);
    ~PbufferSurface() override;

    PbufferSurface(const PbufferSurface&) = delete;
    PbufferSurface& operator=(const PbufferSurface&) = delete;

    EGLSurface getEglSurface() const override { return surface; }
    glm::ivec2 getSize() const override { return size; }
    bool isOnScreen() const override { return false; }

  private:
    std::shared_ptr<GlContext> context;
    glm::ivec2 size;
    EGLSurface surface = EGL_NO_SURFACE;
};

} // namespace quenlark::platform::gl
