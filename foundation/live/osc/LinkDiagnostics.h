#pragma once

#include <functional>
#include <string>

namespace quenlark::foundation::live {

// The Live link's diagnostics for developers ("Listening on UDP port ...", "OSC Error: ...").
// They go to standard output as they are, line ends included where the text has them.
void writeDiagnostic(const std::string& text);

// Tests read the diagnostics through a sink of their own; an empty function restores
// standard output. Message thread only.
void setDiagnosticSink(std::function<void(const std::string&)> sink);

} // namespace quenlark::foundation::live
