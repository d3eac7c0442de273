/*
 * Makes an on-screen GL surface: a child X window in the given parent, created with the visual
 * that the context's EGL config names, and an EGL window surface on that window. The constructor
 * does the work in order (window, then EGL surface), and any failure tears down whatever was made
 * and reports through the context. The destructor undoes this in reverse order. setBounds and
 * setVisible only act on the X window. The shared pointer to the context keeps it alive as long as
 * any surface exists.
 */
#include "platform/gl/X11WindowSurface.h"

#include "platform/gl/GlContext.h"
#include "platform/gl/X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <glm/common.hpp>

namespace quenlark::platform::gl {

namespace {

// X refuses a zero width or height, so each component is clamped separately, e.g. (0, -5) becomes
// (1, 1) and (640, 0) becomes (640, 1).
glm::ivec2 atLeastOnePixel(glm::ivec2 size) {
    return glm::max(size, glm::ivec2(1));
}

} // namespace

X11WindowSurface::X11WindowSurface(GlContext& owningContext, unsigned long parentWindow, glm::ivec2 position,
                                   glm::ivec2 surfaceSize)
    : context(owningContext.shared_from_this()), size(atLeastOnePixel(surfaceSize)) {
    // On an invalid context nothing is created and nothing is reported; surface stays
    // EGL_NO_SURFACE and the window stays 0.
    if (!context->isValid())
        return;
    if (createWindow(parentWindow, position))
        surface = eglCreateWindowSurface(context->getEglDisplay(), context->getEglConfig(),
                                         static_cast<EGLNativeWindowType>(window), nullptr);
    // This covers both a failed createWindow and a failed eglCreateWindowSurface; destroyWindow
    // also frees a colormap or window left from a partial creation.
    if (surface == EGL_NO_SURFACE) {
        destroyWindow();
        context->reportOnce(GlMessages::pixelFormatFailed);
    }
}

X11WindowSurface::~X11WindowSurface() {
    // Only a surface that was created is handed back to the context and destroyed, and this
    // happens before the X window it draws into goes away.
    if (surface != EGL_NO_SURFACE) {
        context->forgetSurface(*this);
        eglDestroySurface(context->getEglDisplay(), surface);
    }
    destroyWindow();
}

bool X11WindowSurface::createWindow(unsigned long parentWindow, glm::ivec2 position) {
    X11Display* x11 = context->getX11Display();
    EGLint visualId = 0;
    // Without an X display, a parent or the config's native visual id, no window can be made, and
    // the caller then treats the surface as failed.
    if (x11 == nullptr || parentWindow == 0 ||
        eglGetConfigAttrib(context->getEglDisplay(), context->getEglConfig(), EGL_NATIVE_VISUAL_ID,
                           &visualId) != EGL_TRUE)
        return false;

    Display* display = x11->get();
    XVisualInfo pattern{};
    pattern.visualid = static_cast<VisualID>(visualId);
    int count = 0;
    // VisualIDMask matches on the id alone; the returned array is owned by Xlib and is released
    // with XFree once XCreateWindow has used it.
    XVisualInfo* visualInfo = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    if (visualInfo == nullptr)
        return false;

    // The value of trap.syncWithoutErrors() at the end, not the handles returned by the calls,
    // decides whether creation counts as a success.
    X11ErrorTrap trap(*x11);
    // A window whose visual may differ from its parent's needs a colormap of that visual, or X
    // rejects the window.
    colormap =
        XCreateColormap(display, RootWindow(display, visualInfo->screen), visualInfo->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask = NoEventMask;
    window =
        XCreateWindow(display, parentWindow, position.x, position.y, static_cast<unsigned>(size.x),
                      static_cast<unsigned>(size.y), 0, visualInfo->depth, InputOutput, visualInfo->visual,
                      CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    XFree(visualInfo);
    XMapWindow(display, window);
    return trap.syncWithoutErrors();
}

void X11WindowSurface::destroyWindow() {
    X11Display* x11 = context->getX11Display();
    // Nothing was created, or it was already released, so no X round trip is needed.
    if (x11 == nullptr || (window == 0 && colormap == 0))
        return;
    // The parent may be gone already, and its children with it.
    X11ErrorTrap trap(*x11);
    if (window != 0)
        XDestroyWindow(x11->get(), window);
    if (colormap != 0)
        XFreeColormap(x11->get(), colormap);
    trap.syncWithoutErrors();
    // Zeroing both handles makes a second call a no-op, as happens when the destructor runs after
    // a failed constructor.
    window = 0;
    colormap = 0;
}

void X11WindowSurface::setBounds(glm::ivec2 position, glm::ivec2 newSize) {
    // The size is stored even when there is no window, so getSize reports the requested size
    // clamped to at least 1.
    size = atLeastOnePixel(newSize);
    if (window == 0)
        return;
    X11Display* x11 = context->getX11Display();
    XMoveResizeWindow(x11->get(), window, position.x, position.y, static_cast<unsigned>(size.x),
                      static_cast<unsigned>(size.y));
    // Flushing sends the request to the server now rather than with the next unrelated X call.
    x11->flush();
}

void X11WindowSurface::setVisible(bool shouldBeVisible) {
    if (window == 0)
        return;
    X11Display* x11 = context->getX11Display();
    if (shouldBeVisible)
        XMapWindow(x11->get(), window);
    else
        XUnmapWindow(x11->get(), window);
    x11->flush();
}

} // namespace quenlark::platform::gl
