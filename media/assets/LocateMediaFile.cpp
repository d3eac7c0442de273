/*
 * Uses the registered search path when there is one; otherwise it only checks the path as given.
 */
#include "media/assets/LocateMediaFile.h"

#include "foundation/files/FileSearchPath.h"

#include <filesystem>

namespace quenlark::lumatrope {

std::optional<std::string> locateMediaFile(const std::string& path) {
    if (auto* searchPath = foundation::FileSearchPath::get())
        return searchPath->locate(path);
    // The error_code form keeps a failed check from throwing, so an error reads as not found.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;
    return std::nullopt;
}

} // namespace quenlark::lumatrope
