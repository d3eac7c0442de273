#pragma once

#include <string>

namespace quenlark::lumatrope {

// The file name of the demo set for a Live version and edition: the full demo for the
// editions "Beta", "Suite" and "Trial" (exactly so written), the introduction otherwise.
// Throws std::runtime_error "Incompatible Live version" for Live older than 11.0.0.
std::string getDemoSetFileName(const std::string& liveVersion, const std::string& liveEdition);

} // namespace quenlark::lumatrope
