#include "platform/gl/GlContextHold.h"

#include "platform/gl/GlContext.h"

namespace quenlark::platform::gl {

namespace {

// Whatever EGL has current on this thread, to be made current again.
class CurrentBinding {
  public:
    CurrentBinding()
        : display(eglGetCurrentDisplay()), draw(eglGetCurrentSurface(EGL_DRAW)),
          read(eglGetCurrentSurface(EGL_READ)), context(eglGetCurrentContext()) {}

    // With nothing current before, the context that just worked stays current.
    void restore() const {
        if (context != EGL_NO_CONTEXT)
            eglMakeCurrent(display, draw, read, context);
    }

  private:
    EGLDisplay display;
    EGLSurface draw;
    EGLSurface read;
    EGLContext context;
};

} // namespace

GlContextHold::GlContextHold() : context(GlContext::getCurrent()) {}

void GlContextHold::release(const std::function<void()>& deletes) const {
    if (context == nullptr)
        return;
    if (context->isCurrent()) {
        deletes();
        return;
    }
    const CurrentBinding previous;
    if (!context->makeCurrentWithoutSurface())
        return;
    deletes();
    previous.restore();
}

} // namespace quenlark::platform::gl
