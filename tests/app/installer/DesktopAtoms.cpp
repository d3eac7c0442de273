/*
 * Interns a fixed set of window-manager atoms on the default X display, once per process, and
 * reports whether a display could be opened.
 */
#include "tests/app/installer/DesktopAtoms.h"

#include <X11/Xlib.h>

#include <iterator>

namespace quenlark::lumatrope::testing {

bool makeDesktopAtoms() {
    // The function-local static is set on the first call only, so a first call made without a
    // display stores false and every later call returns that false, even once a display exists.
    static const bool made = [] {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        char* names[] = {const_cast<char*>("WM_PROTOCOLS"),
                         const_cast<char*>("WM_TAKE_FOCUS"),
                         const_cast<char*>("WM_DELETE_WINDOW"),
                         const_cast<char*>("WM_CHANGE_STATE"),
                         const_cast<char*>("WM_STATE"),
                         const_cast<char*>("_NET_WM_PING"),
                         const_cast<char*>("_NET_WM_WINDOW_TYPE"),
                         const_cast<char*>("_NET_WM_STATE"),
                         const_cast<char*>("_NET_WM_STATE_HIDDEN")};
        Atom atoms[std::size(names)];
        XInternAtoms(display, names, int(std::size(names)), False, atoms);
        // Waits until the server has handled the intern request before true is reported.
        XSync(display, False);
        return true;
    }();
    return made;
}

} // namespace quenlark::lumatrope::testing
