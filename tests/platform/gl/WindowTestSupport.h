#pragma once

#include "platform/gl/X11Display.h"

#include <array>
#include <chrono>
#include <functional>

namespace quenlark::platform::gl {

// True when the CI environment variable is set: there a window test that finds no X server
// fails instead of skipping, so a broken X server start cannot pass for green.
bool windowTestsMustRun();

// Runs the toolkit's message loop for about `milliseconds`, for tests that drive windows
// and timers on the test's own thread.
void pumpMessages(int milliseconds);

// Runs the message loop until the condition holds, or for at most `timeout` (a bound that
// only a failing test reaches); returns whether it held.
bool pumpMessagesUntil(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Makes X errors non-fatal for the test process, as the toolkit does for the program
// (it installs its handler only in an application). Call before the toolkit starts.
void ignoreXErrors();

// The colour the X server shows at a screen position, as {red, green, blue} in 0..255;
// {-1, -1, -1} when it cannot be read.
std::array<int, 3> screenColourAt(const X11Display& display, int x, int y);

} // namespace quenlark::platform::gl
