#pragma once

#include "platform/gl/GlErrorReporter.h"
#include "platform/gl/GlSurface.h"

#include <epoxy/egl.h>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>

namespace quenlark::platform::gl {

class X11Display;

// The version and profile asked of the driver: OpenGL 3.2, core profile, no flags.
struct GlContextRequest {
    int majorVersion = 3;
    int minorVersion = 2;
};

// The program's one GL context. Every output window has a surface of its own and the
// context is made current on each in turn, so every GL object is valid in every window.
// A context whose set-up failed has reported why, once, and refuses to become current:
// its users then issue no GL calls. Shared: surfaces, renderers and every GL object hold
// it (see GlContextHold), so it ends after the last of them, whatever order the program
// tears them down in; it holds its X connection and its reporter in turn. Message thread
// only.
class GlContext : public std::enable_shared_from_this<GlContext> {
  public:
    // EGL on Mesa's surfaceless platform: needs no X server. Tests run on it.
    static std::shared_ptr<GlContext> createHeadless(std::shared_ptr<GlErrorReporter> reporter,
                                                     GlContextRequest request = {});
    // EGL on our own connection to the X server, for the output windows' surfaces.
    static std::shared_ptr<GlContext> createForWindows(std::shared_ptr<X11Display> display,
                                                       std::shared_ptr<GlErrorReporter> reporter,
                                                       GlContextRequest request = {});
    // The context of ours current on this thread, if any.
    static std::shared_ptr<GlContext> getCurrent();
    ~GlContext();

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool isValid() const { return context != EGL_NO_CONTEXT; }

    bool makeCurrent(const GlSurface& surface);
    // Current with no default frame buffer (surfaceless, or a private 1x1 pbuffer).
    bool makeCurrentWithoutSurface();
    bool isCurrent() const;
    bool isCurrentOn(const GlSurface& surface) const;
    bool swapBuffers(const GlSurface& surface);

    // The interval on-screen surfaces get when first made current; 1 waits for a vertical
    // blank at every swap. Tests under a virtual X server may pass 0.
    void setSwapInterval(int interval) { swapInterval = interval; }

    // Called by a surface that is going away: the context leaves it first.
    void forgetSurface(const GlSurface& surface);

    EGLDisplay getEglDisplay() const { return display; }
    EGLConfig getEglConfig() const { return config; }
    X11Display* getX11Display() const { return x11Display.get(); }
    // Reports a text the first time only.
    void reportOnce(const std::string& text);

  private:
    enum class BackEnd { Headless, Windows };
    GlContext(BackEnd backEnd, std::shared_ptr<X11Display> x11Display,
              std::shared_ptr<GlErrorReporter> reporter);

    void setUp(GlContextRequest request);
    EGLDisplay openDisplay() const;
    bool chooseConfig();
    bool createContext(GlContextRequest request);
    void applySwapInterval(const GlSurface& surface);
    bool makeCurrentOn(EGLSurface surface);

    BackEnd backEnd;
    std::shared_ptr<X11Display> x11Display;
    std::shared_ptr<GlErrorReporter> reporter;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface fallbackPbuffer = EGL_NO_SURFACE;
    int swapInterval = 1;
    std::unordered_set<const GlSurface*> surfacesWithInterval;
    std::set<std::string> reportedTexts;
};

} // namespace quenlark::platform::gl
