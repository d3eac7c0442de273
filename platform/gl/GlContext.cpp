/*
 * Creates and drives the program's single EGL context, on Mesa's surfaceless platform or on an X11
 * connection. The factories construct the object and then call setUp. setUp opens the platform
 * display, initialises it, binds desktop OpenGL, picks a config and creates a core-profile
 * context. It stops at the first failure and reports it once, leaving the context at
 * EGL_NO_CONTEXT so isValid is false. Every making-current goes through makeCurrentOn, which
 * records the context in a file-level weak pointer that getCurrent reads back. On-screen surfaces
 * get the swap interval once each, tracked by address until forgetSurface drops them.
 */
#include "platform/gl/GlContext.h"

#include "platform/gl/ExtensionList.h"
#include "platform/gl/X11Display.h"

#include <array>

namespace quenlark::platform::gl {

namespace {

// eglQueryString can return null; the empty view then matches no extension.
std::string_view queryString(EGLDisplay display, EGLint name) {
    const char* text = eglQueryString(display, name);
    return text != nullptr ? std::string_view(text) : std::string_view();
}

bool hasClientExtension(std::string_view name) {
    // Querying EGL_NO_DISPLAY yields the client extensions, which are needed before any display
    // exists.
    return hasExtension(queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), name);
}

// The context made current last; the message thread is the only one that makes any current.
std::weak_ptr<GlContext> lastMadeCurrent;

} // namespace

std::shared_ptr<GlContext> GlContext::createHeadless(std::shared_ptr<GlErrorReporter> reporter,
                                                     GlContextRequest request) {
    // The constructor is private, hence new rather than make_shared. Owning the object through a
    // shared_ptr from the start is what lets weak_from_this in makeCurrentOn work.
    std::shared_ptr<GlContext> glContext(new GlContext(BackEnd::Headless, nullptr, std::move(reporter)));
    glContext->setUp(request);
    return glContext;
}

std::shared_ptr<GlContext> GlContext::createForWindows(std::shared_ptr<X11Display> x11Display,
                                                       std::shared_ptr<GlErrorReporter> reporter,
                                                       GlContextRequest request) {
    std::shared_ptr<GlContext> glContext(
        new GlContext(BackEnd::Windows, std::move(x11Display), std::move(reporter)));
    glContext->setUp(request);
    return glContext;
}

std::shared_ptr<GlContext> GlContext::getCurrent() {
    auto context = lastMadeCurrent.lock();
    // The weak pointer alone is not enough, because some other EGL context may have been made
    // current since; EGL's own current context must still be this one.
    return context != nullptr && context->isCurrent() ? context : nullptr;
}

GlContext::GlContext(BackEnd backEndToUse, std::shared_ptr<X11Display> displayForWindows,
                     std::shared_ptr<GlErrorReporter> reporterToUse)
    : backEnd(backEndToUse), x11Display(std::move(displayForWindows)), reporter(std::move(reporterToUse)) {}

// Another context current on this thread stays current.
GlContext::~GlContext() {
    // Set-up that never got a display has nothing to release.
    if (display == EGL_NO_DISPLAY)
        return;
    // The context is unbound first, so destroying it takes effect now rather than being deferred
    // while it is still current.
    if (isCurrent())
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (fallbackPbuffer != EGL_NO_SURFACE)
        eglDestroySurface(display, fallbackPbuffer);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    // The display stays initialised: EGL has one per native display and process, and
    // another context may be using it.
}

void GlContext::setUp(GlContextRequest request) {
    display = openDisplay();
    const bool initialised =
        display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) == EGL_TRUE;
    // Without binding EGL_OPENGL_API, EGL's default API is OpenGL ES, and the config and context
    // would not be desktop OpenGL.
    if (!initialised || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        reportOnce(GlMessages::contextCreationFailed);
        return;
    }
    if (!chooseConfig()) {
        reportOnce(GlMessages::pixelFormatFailed);
        return;
    }
    if (!createContext(request))
        reportOnce(GlMessages::contextCreationFailed);
}

EGLDisplay GlContext::openDisplay() const {
    if (!hasClientExtension("EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    if (backEnd == BackEnd::Headless) {
        if (!hasClientExtension("EGL_MESA_platform_surfaceless"))
            return EGL_NO_DISPLAY;
        return eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (x11Display == nullptr || !x11Display->isOpen() || !hasClientExtension("EGL_EXT_platform_x11"))
        return EGL_NO_DISPLAY;
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, x11Display->get(), nullptr);
}

// RGBA 8-8-8-8, depth 24, stencil 8, OpenGL-renderable. Full acceleration is not asked
// for: Mesa's software rasteriser must do.
bool GlContext::chooseConfig() {
    // The headless back end draws into pbuffers and the window back end into windows, so the
    // config must support that surface type.
    const EGLint surfaceType = backEnd == BackEnd::Headless ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT;
    const std::array<EGLint, 17> attributes{
        EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
        EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
        EGL_DEPTH_SIZE,   24,          EGL_STENCIL_SIZE,    8,
        EGL_NONE};
    EGLint count = 0;
    // Only one config is asked for: EGL's best match under its own sort order.
    return eglChooseConfig(display, attributes.data(), &config, 1, &count) == EGL_TRUE && count > 0;
}

bool GlContext::createContext(GlContextRequest request) {
    // Version and profile attributes need EGL 1.5 or EGL_KHR_create_context. epoxy reports the
    // version times ten, so 15 means 1.5.
    const bool canAskVersion = epoxy_egl_version(display) >= 15 ||
                               hasExtension(queryString(display, EGL_EXTENSIONS), "EGL_KHR_create_context");
    if (!canAskVersion)
        return false;
    const std::array<EGLint, 9> attributes{EGL_CONTEXT_MAJOR_VERSION_KHR,
                                           request.majorVersion,
                                           EGL_CONTEXT_MINOR_VERSION_KHR,
                                           request.minorVersion,
                                           EGL_CONTEXT_FLAGS_KHR,
                                           0,
                                           EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                           EGL_NONE};
    // No share context is given: all windows use this one context rather than separate shared
    // ones.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes.data());
    return context != EGL_NO_CONTEXT;
}

bool GlContext::makeCurrent(const GlSurface& surface) {
    if (!isValid() || !surface.isValid())
        return false;
    if (!makeCurrentOn(surface.getEglSurface()))
        return false;
    // An on-screen surface gets the interval only the first time it is made current, because the
    // interval applies to the surface current at the call.
    if (surface.isOnScreen() && !surfacesWithInterval.contains(&surface))
        applySwapInterval(surface);
    return true;
}

bool GlContext::makeCurrentWithoutSurface() {
    if (!isValid())
        return false;
    EGLSurface surface = EGL_NO_SURFACE;
    // Without EGL_KHR_surfaceless_context, EGL_NO_SURFACE cannot be bound. A 1x1 pbuffer made once
    // and kept until destruction is bound instead; if making it failed, the bind below fails and
    // reports.
    if (!hasExtension(queryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        if (fallbackPbuffer == EGL_NO_SURFACE) {
            const std::array<EGLint, 5> attributes{EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            fallbackPbuffer = eglCreatePbufferSurface(display, config, attributes.data());
        }
        surface = fallbackPbuffer;
    }
    return makeCurrentOn(surface);
}

bool GlContext::makeCurrentOn(EGLSurface surface) {
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
        reportOnce(GlMessages::activationFailed);
        return false;
    }
    // The context is recorded only after a successful bind, so getCurrent never names a context
    // that failed to become current.
    lastMadeCurrent = weak_from_this();
    return true;
}

bool GlContext::isCurrent() const {
    return isValid() && eglGetCurrentContext() == context;
}

bool GlContext::isCurrentOn(const GlSurface& surface) const {
    return isCurrent() && surface.isValid() && eglGetCurrentSurface(EGL_DRAW) == surface.getEglSurface();
}

bool GlContext::swapBuffers(const GlSurface& surface) {
    return isValid() && surface.isValid() && eglSwapBuffers(display, surface.getEglSurface()) == EGL_TRUE;
}

// The swap interval belongs to the surface current at the call.
void GlContext::applySwapInterval(const GlSurface& surface) {
    // The surface is recorded before the call, so a failing eglSwapInterval is tried and reported
    // once rather than at every makeCurrent.
    surfacesWithInterval.insert(&surface);
    if (eglSwapInterval(display, swapInterval) != EGL_TRUE)
        reportOnce(GlMessages::extensionMissing);
}

void GlContext::forgetSurface(const GlSurface& surface) {
    surfacesWithInterval.erase(&surface);
    // If the departing surface is still bound, the context moves off it before the surface's EGL
    // surface is destroyed, and stays current for later GL work.
    if (isCurrentOn(surface))
        makeCurrentWithoutSurface();
}

void GlContext::reportOnce(const std::string& text) {
    // insert's second member is false for a text already seen, so each distinct text reaches the
    // reporter at most once per context.
    if (reportedTexts.insert(text).second)
        reporter->report(text);
}

} // namespace quenlark::platform::gl
