#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;

namespace quenlark::lumatrope::testing {

// An X server of the test's own with a reparenting window manager (openbox) on it, for
// tests of what a window manager does to windows: frames, title bars, placement. DISPLAY
// points at it while it lives. Neither program is needed elsewhere, so a machine without
// them skips these tests: `isRunning()` is false and `whyNotRunning()` says why.
class DesktopWithWindowManager {
  public:
    DesktopWithWindowManager();
    ~DesktopWithWindowManager();

    DesktopWithWindowManager(const DesktopWithWindowManager&) = delete;
    DesktopWithWindowManager& operator=(const DesktopWithWindowManager&) = delete;

    bool isRunning() const { return display != nullptr; }
    const std::string& whyNotRunning() const { return problem; }

    // Returns once the window manager has handled every request the toolkit made so far,
    // and the toolkit has handled what the window manager did about them. The window
    // manager answers requests in turn, so its answer to a request of ours comes after it.
    void waitForWindowManager();

    // Stops the window manager, as a loaded machine may hold it up, and lets it go on.
    void pauseWindowManager();
    void resumeWindowManager();

    // Where the X server shows the top left of a window, in root coordinates.
    void screenPositionOf(unsigned long window, int& x, int& y) const;

  private:
    bool startServer();
    bool startWindowManager();
    bool answersFrameExtentsRequest();

    pid_t serverPid = -1;
    pid_t windowManagerPid = -1;
    std::string displayName;
    std::string previousDisplay;
    bool hadDisplay = false;
    _XDisplay* display = nullptr;
    std::string problem;
};

} // namespace quenlark::lumatrope::testing
