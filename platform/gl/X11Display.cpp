#include "platform/gl/X11Display.h"

#include <X11/Xlib.h>

namespace quenlark::platform::gl {

namespace {

// The trap in force; traps are made and ended on the message thread only.
Display* trappedDisplay = nullptr;
int trappedErrors = 0;
XErrorHandler previousHandler = nullptr;

int trapHandler(Display* display, XErrorEvent* event) {
    if (display == trappedDisplay) {
        ++trappedErrors;
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

} // namespace

X11Display::X11Display() : display(XOpenDisplay(nullptr)) {}

X11Display::~X11Display() {
    if (display != nullptr)
        XCloseDisplay(display);
}

int X11Display::getDefaultScreen() const {
    return DefaultScreen(display);
}

void X11Display::flush() const {
    XFlush(display);
}

X11ErrorTrap::X11ErrorTrap(const X11Display& trapped) : display(trapped) {
    XSync(display.get(), False);
    trappedDisplay = display.get();
    trappedErrors = 0;
    previousHandler = XSetErrorHandler(trapHandler);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display.get(), False);
    XSetErrorHandler(previousHandler);
    trappedDisplay = nullptr;
    previousHandler = nullptr;
}

bool X11ErrorTrap::syncWithoutErrors() {
    XSync(display.get(), False);
    const bool clean = trappedErrors == 0;
    trappedErrors = 0;
    return clean;
}

} // namespace quenlark::platform::gl
