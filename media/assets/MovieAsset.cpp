#include "media/assets/MovieAsset.h"

#include "foundation/files/FileSearchPath.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

// Without a search path (tests, tools), only the path itself is tried.
std::optional<std::string> locate(const std::string& path) {
    if (auto* searchPath = foundation::FileSearchPath::get())
        return searchPath->locate(path);
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;
    return std::nullopt;
}

} // namespace

MovieAsset::MovieAsset(const AssetKey& assetKey) : key(assetKey) {
    const auto found = locate(key.path);
    if (!found || found->empty())
        throw std::runtime_error("File at path " + key.path + " does not exist");
    resolvedPath = *found;
}

} // namespace quenlark::lumatrope
