/*
 * Makes an off-screen EGL pbuffer of the given size from its context's display and config; when
 * destroyed, the context steps off it before the pbuffer is destroyed.
 */
#include "platform/gl/PbufferSurface.h"

#include "platform/gl/GlContext.h"

#include <array>

namespace quenlark::platform::gl {

PbufferSurface::PbufferSurface(GlContext& owningContext, glm::ivec2 surfaceSize)
    : context(owningContext.shared_from_this()), size(surfaceSize) {
    // With a failed context, surface stays EGL_NO_SURFACE, so isValid is false and the destructor
    // does nothing.
    if (!context->isValid())
        return;
    const std::array<EGLint, 5> attributes{EGL_WIDTH, size.x, EGL_HEIGHT, size.y, EGL_NONE};
    surface = eglCreatePbufferSurface(context->getEglDisplay(), context->getEglConfig(), attributes.data());
}

PbufferSurface::~PbufferSurface() {
    if (surface == EGL_NO_SURFACE)
        return;
    context->forgetSurface(*this);
    eglDestroySurface(context->getEglDisplay(), surface);
}

} // namespace quenlark::platform::gl
