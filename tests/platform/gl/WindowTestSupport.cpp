/*
 * Helpers for the window tests: deciding whether they must run, driving the toolkit's message loop
 * on the test thread, silencing X errors, and reading a screen pixel back from the X server.
 */
#include "tests/platform/gl/WindowTestSupport.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace juce {
// The Linux message loop's own step, which the loop-running calls are built on.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace quenlark::platform::gl {

bool windowTestsMustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

void pumpMessages(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // When nothing is pending it sleeps 1 ms, so waiting does not spin the processor.
    while (std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool pumpMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds returns true even
    // with a zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pumpMessages(10);
    }
    return true;
}

namespace {

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// Moves the masked bits down to bit 0: a mask of 0xff0000 gives shift 16, so pixel 0x12ff34 yields
// 0x12. A zero mask gives -1, as it has no bit to find.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return -1;
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0)
        ++shift;
    return static_cast<int>((pixel & mask) >> shift);
}

} // namespace

void ignoreXErrors() {
    XSetErrorHandler(ignoreError);
}

std::array<int, 3> screenColourAt(const X11Display& x11, int x, int y) {
    Display* display = x11.get();
    // Flushes pending drawing to the server first, so the read sees it.
    XSync(display, False);
    // Reads just one pixel of the root window, where every shown window appears.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const std::array<int, 3> rgb{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                 channel(pixel, image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

} // namespace quenlark::platform::gl
