/*
 * Locates an asset's file as the asset is built and keeps where it was found.
 */
#include "media/assets/MovieAsset.h"

#include "media/assets/LocateMediaFile.h"

#include <stdexcept>

namespace quenlark::lumatrope {

MovieAsset::MovieAsset(const AssetKey& assetKey) : key(assetKey) {
    const auto found = locateMediaFile(key.path);
    // An empty found path is refused like a missing one, so resolvedPath is never empty after
    // construction.
    if (!found || found->empty())
        throw std::runtime_error("File at path " + key.path + " does not exist");
    resolvedPath = *found;
}

} // namespace quenlark::lumatrope
