/*
 * Picks the asset class for a sampler's media path, and clamps a requested frame region to the
 * frames a file holds. The two functions share no state.
 */
#include "plugins/simpler/assets/SimplerAsset.h"

#include "media/assets/MediaFileTypes.h"
#include "plugins/simpler/assets/SimplerAssetFfmpeg.h"
#include "plugins/simpler/assets/SimplerAssetImage.h"

#include <algorithm>

namespace quenlark::lumatrope {

std::shared_ptr<SimplerAsset> createSimplerAsset(const std::string& path) {
    if (isImageFile(path) || isSvgFile(path))
        return std::make_shared<SimplerAssetImage>(path);
    return std::make_shared<SimplerAssetFfmpeg>(path);
}

std::pair<int, int> regionWithinFile(std::pair<int, int> region, int frameCount) {
    const int first = std::max(region.first, 0);
    // The end is never below the start, so a region past the file comes out empty. Example: {-3,
    // 900} on 600 frames gives {0, 600}, and {700, 900} gives {700, 700}.
    return {first, std::max(first, std::min(region.second, frameCount))};
}

} // namespace quenlark::lumatrope
