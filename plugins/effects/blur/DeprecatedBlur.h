#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "render/BlendProcessor.h"

#include <array>
#include <cstdint>
#include <memory>

// The older blur device ("blur" 2): up to sixteen pairs of horizontal and vertical
// gaussian draws, each pair twice as wide as the one before, the first with an optional
// luminance threshold; the result is drawn over the target, the unblurred source
// optionally added on top.
class DeprecatedBlur : public Effect {
  public:
    // More pairs are never drawn (the widths still use the whole count).
    static constexpr std::uint64_t maxPasses = 16;

    explicit DeprecatedBlur(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void drawPasses(const std::shared_ptr<quenlark::lumatrope::Fbo>& source);
    glm::vec4 fitRectangle(glm::ivec2 targetSize) const;

    quenlark::lumatrope::BlendProcessor replaceBlend{quenlark::lumatrope::BlendProcessorMode::Replace};
    quenlark::lumatrope::BlendProcessor addBlend{quenlark::lumatrope::BlendProcessorMode::Add};
    std::shared_ptr<quenlark::lumatrope::Fbo> targetA;
    std::shared_ptr<quenlark::lumatrope::Fbo> targetB;
    std::array<std::unique_ptr<VideoPluginShaderProcessor>, 2 * maxPasses> drawPassList;
    float horiwidth = 0.0f;
    float vertwidth = 0.0f;
    float luminanceThreshold = 0.0f;
    float luminanceThresholdSoftness = 0.0f;
    bool link = false;
    std::uint64_t passes = 1;
    float gain = 1.0f;
    float originalgain = 0.0f;
    bool hiq = false;
};
