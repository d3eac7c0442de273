#pragma once

#include "platform/gl/GlSurface.h"

#include <memory>

namespace quenlark::platform::gl {

class GlContext;

// An output window's surface: a child X window inside the toolkit's window, made with the
// visual of the context's config (X fixes a window's visual when it is made), and an EGL
// window surface on it. The child selects no input, so mouse and keys reach the parent.
// A failed creation leaves the surface invalid and reports "Failed to set the OpenGL pixel
// format." once for the context, however many surfaces fail; a surface of a failed context
// stays silent. Holds its context.
class X11WindowSurface : public GlSurface {
  public:
    X11WindowSurface(GlContext& context, unsigned long parentWindow, glm::ivec2 position, glm::ivec2 size);
    ~X11WindowSurface() override;

    X11WindowSurface(const X11WindowSurface&) = delete;
    X11WindowSurface& operator=(const X11WindowSurface&) = delete;

    EGLSurface getEglSurface() const override { return surface; }
    glm::ivec2 getSize() const override { return size; }
    bool isOnScreen() const override { return true; }

    // Position in the parent's pixels; the size is at least 1 by 1.
    void setBounds(glm::ivec2 position, glm::ivec2 size);
    void setVisible(bool shouldBeVisible);
    unsigned long getWindow() const { return window; }

  private:
    bool createWindow(unsigned long parentWindow, glm::ivec2 position);
    void destroyWindow();

    std::shared_ptr<GlContext> context;
    glm::ivec2 size;
    unsigned long window = 0;
    unsigned long colormap = 0;
    EGLSurface surface = EGL_NO_SURFACE;
};

} // namespace quenlark::platform::gl
