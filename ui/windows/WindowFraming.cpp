#include "ui/windows/WindowFraming.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace quenlark::foundation {

namespace {

// The atoms of a property of type ATOM, empty when it is missing.
std::vector<Atom> atomList(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_ATOM, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == XA_ATOM && format == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const Atom*>(data);
        atoms.assign(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    return atoms;
}

} // namespace

bool hasWindowProperty(Display* display, unsigned long window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, False);
    const bool found = XGetWindowProperty(display, window, property, 0, 4, False, AnyPropertyType, &type,
                                          &format, &count, &remaining, &data) == Success &&
                       type != None;
    if (data != nullptr)
        XFree(data);
    return found;
}

WindowFraming::WindowFraming() : display(XOpenDisplay(nullptr)) {}

WindowFraming::~WindowFraming() {
    if (display != nullptr)
        XCloseDisplay(display);
}

bool WindowFraming::windowManagerFramesWindows() const {
    if (display == nullptr)
        return false;
    const Window root = DefaultRootWindow(display);
    if (!hasWindowProperty(display, root, "_NET_SUPPORTING_WM_CHECK"))
        return false;
    const auto supported = atomList(display, root, XInternAtom(display, "_NET_SUPPORTED", False));
    const Atom frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    return std::find(supported.begin(), supported.end(), frameExtents) != supported.end();
}

// A window manager tells the frame's size on the window as it takes the window over, and
// puts the frame in its place before it shows it: a window that shows with that property
// is where the window manager put it.
std::optional<juce::Point<int>> WindowFraming::framedContentPosition(unsigned long window) const {
    if (display == nullptr || !hasWindowProperty(display, window, "_NET_FRAME_EXTENTS"))
        return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return juce::Point<int>(x, y);
}

} // namespace quenlark::foundation
