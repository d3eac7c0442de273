#include "platform/gl/X11Display.h"

#include <X11/Xlib.h>

#include <vector>

namespace quenlark::platform::gl {

namespace {

struct TrapInForce {
    Display* display;
    int errors;
};

// The traps in force, outermost first; made and ended on the message thread only.
std::vector<TrapInForce> trapsInForce;
XErrorHandler handlerBeforeTraps = nullptr;

int trapHandler(Display* display, XErrorEvent* event) {
    for (auto trap = trapsInForce.rbegin(); trap != trapsInForce.rend(); ++trap) {
        if (trap->display == display) {
            ++trap->errors;
            return 0;
        }
    }
    return handlerBeforeTraps != nullptr ? handlerBeforeTraps(display, event) : 0;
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

// Errors of requests sent before the trap go to whatever was in force then.
X11ErrorTrap::X11ErrorTrap(const X11Display& trapped) : display(trapped), depth(trapsInForce.size()) {
    XSync(display.get(), False);
    if (trapsInForce.empty())
        handlerBeforeTraps = XSetErrorHandler(trapHandler);
    trapsInForce.push_back({display.get(), 0});
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display.get(), False);
    trapsInForce.resize(depth);
    if (trapsInForce.empty())
        XSetErrorHandler(handlerBeforeTraps);
}

bool X11ErrorTrap::syncWithoutErrors() {
    XSync(display.get(), False);
    int& errors = trapsInForce[depth].errors;
    const bool clean = errors == 0;
    errors = 0;
    return clean;
}

} // namespace quenlark::platform::gl
