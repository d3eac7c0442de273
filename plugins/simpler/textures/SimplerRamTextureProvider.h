#pragma once

#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "plugins/simpler/textures/SimplerTextureProvider.h"

#include <map>

namespace quenlark::lumatrope {

// A video's frames decoded into textures kept in memory: the factory keeps its region's
// frames wanted in the file's shared buffer.
class SimplerRamTextureProviderFactory : public SimplerTextureProviderFactory {
  public:
    // Wants every frame from `region.first` up to `region.second` - 1; none when the region
    // is empty.
    SimplerRamTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset, std::pair<int, int> region);

    std::shared_ptr<SimplerTextureProvider> createProvider() override;
    // The share of the region's frames decoded, truncated; 0 for an empty region.
    int getPercentageLoaded() override;

  private:
    std::shared_ptr<SimplerTextureBuffer> buffer;
    std::map<int, std::shared_ptr<SimplerTexture>> textures;
};

// Gives a voice the decoded texture of the frame it asks for, once it is there.
class SimplerRamTextureProvider : public SimplerTextureProvider {
  public:
    explicit SimplerRamTextureProvider(std::shared_ptr<SimplerTextureBuffer> frames)
        : buffer(std::move(frames)) {}

    void reset() override {}
    std::shared_ptr<Texture> getTexture(double time, int frameIndex, double rate, glm::ivec2 targetSize,
                                        const TransportState& transport) override;

  private:
    std::shared_ptr<SimplerTextureBuffer> buffer;
};

} // namespace quenlark::lumatrope
