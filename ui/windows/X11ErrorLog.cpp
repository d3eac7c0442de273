/*
 * Installs a process-wide Xlib error handler that logs each error's text, request code and
 * resource id, then lets the program continue.
 */
#include "ui/windows/X11ErrorLog.h"

#include <X11/Xlib.h>
#include <spdlog/spdlog.h>

namespace quenlark::foundation {

namespace {

int logError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    spdlog::warn("X error ignored: {} (request {}, resource 0x{:x})", text,
                 static_cast<int>(error->request_code), error->resourceid);
    // Xlib ignores this value; returning instead of exiting is what keeps the process alive.
    return 0;
}

} // namespace

void logXErrorsInsteadOfExiting() {
    XSetErrorHandler(logError);
}

} // namespace quenlark::foundation
