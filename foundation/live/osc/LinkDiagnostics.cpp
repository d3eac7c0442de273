/*
 * Routes diagnostics to one replaceable function kept in a function-local static, and falls back
 * to standard output while that function is empty.
 */
#include "foundation/live/osc/LinkDiagnostics.h"

#include <iostream>

namespace quenlark::foundation::live {

namespace {
std::function<void(const std::string&)>& currentSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
} // namespace

void writeDiagnostic(const std::string& text) {
    if (const auto& sink = currentSink()) {
        sink(text);
        return;
    }
    // Flushed at once, so text without a line end still shows.
    std::cout << text << std::flush;
}

void setDiagnosticSink(std::function<void(const std::string&)> sink) {
    currentSink() = std::move(sink);
}

} // namespace quenlark::foundation::live
