#include "plugins/simpler/textures/SimplerRamTextureProvider.h"

namespace quenlark::lumatrope {

SimplerRamTextureProviderFactory::SimplerRamTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset,
                                                                   std::pair<int, int> region)
    : buffer(SimplerTextureBuffer::getOrCreate(asset)) {
    for (int frame = region.first; frame < region.second; ++frame)
        textures[frame] = buffer->getTexture(frame);
}

std::shared_ptr<SimplerTextureProvider> SimplerRamTextureProviderFactory::createProvider() {
    return std::make_shared<SimplerRamTextureProvider>(buffer, framePass);
}

int SimplerRamTextureProviderFactory::getPercentageLoaded() {
    if (textures.empty())
        return 0;
    int decoded = 0;
    for (const auto& [frame, entry] : textures)
        decoded += entry->texture ? 1 : 0;
    return static_cast<int>(static_cast<float>(decoded) / static_cast<float>(textures.size()) * 100.0f);
}

std::shared_ptr<Texture> SimplerRamTextureProvider::getTexture(double, int frameIndex, double, glm::ivec2,
                                                               const TransportState&) {
    return shown.show(buffer->getTexture(frameIndex)->texture);
}

} // namespace quenlark::lumatrope
