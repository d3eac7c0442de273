/*
 * Creates the window-manager atoms the toolkit reads, once per process, on an X connection that
 * stays open.
 */
#include "ui/windows/DesktopAtoms.h"

#include <X11/Xlib.h>

#include <array>

namespace quenlark::foundation {

void ensureDesktopAtoms() {
    // The static initialiser runs the lambda only on the first call; a failed connection is not
    // retried.
    static const bool done = [] {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        // XInternAtoms takes non-const char pointers, hence the casts.
        std::array<char*, 9> names{const_cast<char*>("WM_PROTOCOLS"),
                                   const_cast<char*>("WM_TAKE_FOCUS"),
                                   const_cast<char*>("WM_DELETE_WINDOW"),
                                   const_cast<char*>("WM_CHANGE_STATE"),
                                   const_cast<char*>("WM_STATE"),
                                   const_cast<char*>("_NET_WM_PING"),
                                   const_cast<char*>("_NET_WM_WINDOW_TYPE"),
                                   const_cast<char*>("_NET_WM_STATE"),
                                   const_cast<char*>("_NET_WM_STATE_HIDDEN")};
        std::array<Atom, names.size()> atoms{};
        // False for only_if_exists makes the server create any atom not yet defined; the returned
        // ids are not used.
        XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, atoms.data());
        // Waits until the server has handled the request, so the atoms exist when this returns.
        XSync(display, False);
        return true; // the connection stays open for the rest of the process
    }();
    (void)done;
}

} // namespace quenlark::foundation
