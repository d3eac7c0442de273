#pragma once

#include "plugins/simpler/textures/SimplerShownFrame.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "plugins/simpler/textures/SimplerTextureProvider.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quenlark::lumatrope {

// A video's frames decoded and kept on the graphics device: the factory keeps its region's
// frames wanted in the file's shared buffer, making their entries as the decoding nears
// them. A region keeps at most `maxRegionFrames` frames, and no more than its memory budget
// holds once the cost of a frame is known; voices play only the frames it keeps.
class SimplerRamTextureProviderFactory : public SimplerTextureProviderFactory {
  public:
    static constexpr int maxRegionFrames = 100'000;
    static constexpr std::size_t defaultRegionBudgetBytes = std::size_t(2) << 30;
    // Kept frames wanted ahead of the decoding at a time: more than one frame's decoding
    // budget gets through, so that one run of the file's reader goes on through them.
    static constexpr std::size_t framesWantedAhead = 512;

    // Keeps every frame from `region.first` up to `region.second` - 1 that the file has;
    // none when the region is empty.
    SimplerRamTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset, std::pair<int, int> region);
    ~SimplerRamTextureProviderFactory() override;
    SimplerRamTextureProviderFactory(const SimplerRamTextureProviderFactory&) = delete;
    SimplerRamTextureProviderFactory& operator=(const SimplerRamTextureProviderFactory&) = delete;

    std::shared_ptr<SimplerTextureProvider> createProvider() override;
    // The share of the kept frames decoded (or known to be missing), truncated; 0 for an
    // empty region.
    int getPercentageLoaded() override;
    // Once the first frame is decoded: lets go of the frames past the memory budget, and
    // says so on the console. Then wants the next frames as the decoding nears them.
    void update() override;
    // Cut at the end of the kept frames.
    int cutRegionEnd(int end) const override { return std::min(end, keptEnd); }

    // The frames {first, end} kept.
    std::pair<int, int> getKeptFrames() const { return {firstFrame, keptEnd}; }
    // The bytes of decoded frames one region may keep from now on; the previous budget is
    // returned.
    static std::size_t setRegionBudget(std::size_t bytes);

  private:
    void keepWithinBudget(std::size_t frameBytes);
    // Makes the entries of the next kept frames until `framesWantedAhead` are unsettled.
    void wantNextFrames();
    // Forgets the positions of entries settled since last looked at.
    void forgetSettled();

    std::shared_ptr<SimplerTextureBuffer> buffer;
    int firstFrame = 0;
    int keptEnd = 0;
    // The entries of the kept frames from the first on, made so far.
    std::vector<std::shared_ptr<SimplerTexture>> textures;
    // Positions in `textures` not yet decoded when last counted.
    std::vector<std::size_t> unsettled;
    bool budgetApplied = false;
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
