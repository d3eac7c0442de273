#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

namespace quenlark::foundation {

// True when the window has the property, of any type.
bool hasWindowProperty(_XDisplay* display, unsigned long window, const char* name);

// What the window manager has done with a top-level window, asked on a connection to the
// X server of its own (the toolkit's stays the toolkit's). All positions are in physical
// pixels on the root window. Message thread only.
class WindowFraming {
  public:
    WindowFraming();
    ~WindowFraming();

    WindowFraming(const WindowFraming&) = delete;
    WindowFraming& operator=(const WindowFraming&) = delete;

    // True when a window manager runs that frames windows and tells the size of each frame;
    // without one a window shows where it was asked to be.
    bool windowManagerFramesWindows() const;

    // Where the window's content is on the screen, once the window manager has framed and
    // shown it; nothing before, or when the window is gone.
    std::optional<juce::Point<int>> framedContentPosition(unsigned long window) const;

  private:
    _XDisplay* display = nullptr;
};

} // namespace quenlark::foundation
