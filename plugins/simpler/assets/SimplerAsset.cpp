#include "plugins/simpler/assets/SimplerAsset.h"

#include "media/assets/MediaFileTypes.h"
#include "plugins/simpler/assets/SimplerAssetFfmpeg.h"
#include "plugins/simpler/assets/SimplerAssetImage.h"

namespace quenlark::lumatrope {

std::shared_ptr<SimplerAsset> createSimplerAsset(const std::string& path) {
    if (isImageFile(path) || isSvgFile(path))
        return std::make_shared<SimplerAssetImage>(path);
    return std::make_shared<SimplerAssetFfmpeg>(path);
}

} // namespace quenlark::lumatrope
