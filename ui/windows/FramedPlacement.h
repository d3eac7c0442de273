#pragma once

#include "ui/windows/WindowFraming.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <optional>

namespace quenlark::foundation {

// Keeps a window with the window manager's title bar where it was asked to be while the
// window manager frames a new X window of it. The window manager puts the frame of a
// window it has not framed yet where the window was asked to be, so the content lands one
// title bar lower; the toolkit only makes up for frames it already knows. Once the window
// is framed and shown, it is moved back where it belongs if it is not there. Message
// thread only.
class FramedPlacement : private juce::Timer {
  public:
    // `settled` is called once the window is where it belongs, or no longer waits for it.
    FramedPlacement(juce::ResizableWindow& window, std::function<void()> settled);
    ~FramedPlacement() override;

    // The window (its content, in logical pixels) belongs at `bounds`, and may have just
    // been given a new X window. Nothing to do without a native title bar or a window
    // manager that frames windows.
    void keep(juce::Rectangle<int> bounds);

    // True while the window may not yet be where it belongs.
    bool isSettling() const { return target.has_value(); }
    // Where the window belongs while it settles.
    std::optional<juce::Rectangle<int>> getTarget() const { return target; }

  private:
    void timerCallback() override;
    void moveToTarget();
    void settle();

    juce::ResizableWindow& window;
    std::function<void()> onSettled;
    WindowFraming framing;
    std::optional<juce::Rectangle<int>> target;
    std::chrono::steady_clock::time_point giveUpAt;
    std::chrono::steady_clock::time_point nextMoveAt;
    int moves = 0;
};

} // namespace quenlark::foundation
