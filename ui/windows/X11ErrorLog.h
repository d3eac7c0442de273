#pragma once

namespace quenlark::foundation {

// Makes X protocol errors non-fatal for the whole process: each is logged and the program
// goes on. Xlib's own handler ends the program at the first error, and a request that
// names a window the server has just destroyed (a toolkit window re-created under a
// child window of ours) is no reason to stop a running show. Error traps that code sets up
// around its own requests still see their errors first. Call once JUCE has started.
void logXErrorsInsteadOfExiting();

} // namespace quenlark::foundation
