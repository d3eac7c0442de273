#pragma once

#include <epoxy/egl.h>
#include <glm/vec2.hpp>

namespace quenlark::platform::gl {

// Something the one GL context can be made current on: an off-screen pbuffer or the
// surface of an output window. A surface whose creation failed has no EGL surface.
class GlSurface {
  public:
    virtual ~GlSurface() = default;

    virtual EGLSurface getEglSurface() const = 0;
    virtual glm::ivec2 getSize() const = 0;
    // On-screen surfaces get the context's swap interval when first made current.
    virtual bool isOnScreen() const = 0;

    bool isValid() const { return getEglSurface() != EGL_NO_SURFACE; }
};

} // namespace quenlark::platform::gl
