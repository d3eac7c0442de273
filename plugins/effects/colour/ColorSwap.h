#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/effects/common/ParamListeners.h"

#include <array>
#include <memory>

// The colour swap device ("ColorSwap" 1): replaces up to four source colours by four
// replacement colours or other tracks' images. A first pass draws a map of how strongly
// each pixel belongs to each slot; a second fills each slot's share with its
// replacement. The source can be blurred before matching and the map before filling.
class ColorSwap : public Effect {
  public:
    static constexpr std::size_t slotCount = 4;

    explicit ColorSwap(const DevicePointer& pluginDevice);
    ~ColorSwap() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

    float getThreshold(std::size_t slot) const { return thresholds[slot]; }
    float getSoftness(std::size_t slot) const { return softnesses[slot]; }
    bool usesColour(std::size_t slot) const { return useColour[slot]; }
    const GaussianBlurPass& getInputBlur() const { return inputBlur; }
    const GaussianBlurPass& getMapBlur() const { return mapBlur; }
    // The slots' weights of the last frame, one per channel; empty before the first.
    const std::shared_ptr<quenlark::lumatrope::Fbo>& getMap() const { return mapBuffer; }

  private:
    using ParamPointer = std::shared_ptr<quenlark::foundation::live::DeviceParam>;
    using SlotSymbols = std::array<quenlark::foundation::Symbol, slotCount>;

    void updateThreshold(std::size_t slot);
    void updateSoftness(std::size_t slot);
    void updateSidechain(std::size_t slot);

    VideoPluginShaderProcessor createMapPass;
    VideoPluginShaderProcessor fillMapPass;
    GaussianBlurPass inputBlur;
    GaussianBlurPass mapBlur;
    std::shared_ptr<quenlark::lumatrope::Fbo> mapBuffer;
    ParamPointer softMultParam;
    ParamPointer mapEnabledParam;
    std::array<ParamPointer, slotCount> thresholdParams;
    std::array<ParamPointer, slotCount> softParams;
    std::array<ParamPointer, slotCount> sidechainParams;
    SlotSymbols thresholdUniforms;
    SlotSymbols softnessUniforms;
    SlotSymbols useSidechainUniforms;
    SlotSymbols useColourUniforms;
    SlotSymbols sidechainInputs;
    std::array<float, slotCount> thresholds{};
    std::array<float, slotCount> softnesses{};
    std::array<bool, slotCount> useColour{};
    std::array<quenlark::foundation::TrackOutputKey, slotCount> sidechainKeys{};
    ParamListeners listeners;
};
