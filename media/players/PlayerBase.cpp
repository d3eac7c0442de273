/*
 * getTexture calls the subclass's updateTexture before returning the texture, so every call can
 * pick up a newly decoded frame.
 */
#include "media/players/PlayerBase.h"

namespace quenlark::lumatrope {

bool PlayerBase::setAsset(const std::shared_ptr<MovieAsset>& newAsset) {
    if (!newAsset) {
        asset.reset();
        unload();
        return false;
    }
    if (!newAsset->isLoaded())
        return false;
    asset = newAsset;
    return true;
}

std::shared_ptr<Texture> PlayerBase::getTexture() {
    updateTexture();
    return texture;
}

} // namespace quenlark::lumatrope
