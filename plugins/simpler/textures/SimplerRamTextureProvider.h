#pragma once

#include "plugins/simpler/textures/SimplerShownFrame.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "plugins/simpler/textures/SimplerTextureProvider.h"

#include <map>

namespace quenlark::lumatrope {

// A video's frames decoded and kept on the graphics device: the factory keeps its region's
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
    std::shared_ptr<SimplerFramePass> framePass = std::make_shared<SimplerFramePass>();
};

// Gives a voice the picture of the frame it asks for, once the frame is decoded.
class SimplerRamTextureProvider : public SimplerTextureProvider {
  public:
    SimplerRamTextureProvider(std::shared_ptr<SimplerTextureBuffer> frames,
                              std::shared_ptr<SimplerFramePass> pass)
        : buffer(std::move(frames)), shown(std::move(pass)) {}

    void reset() override {}
    std::shared_ptr<Texture> getTexture(double time, int frameIndex, double rate, glm::ivec2 targetSize,
                                        const TransportState& transport) override;

  private:
    std::shared_ptr<SimplerTextureBuffer> buffer;
    SimplerShownFrame shown;
};

} // namespace quenlark::lumatrope
