#pragma once

#include <optional>
#include <string>

namespace quenlark::lumatrope {

// Where a media file named by a Live device can be opened: through the registered
// FileSearchPath (the path itself, else the "fileSearchPath" folders); without one (tests,
// tools), only the path itself. Nothing when it is found nowhere.
std::optional<std::string> locateMediaFile(const std::string& path);

} // namespace quenlark::lumatrope
