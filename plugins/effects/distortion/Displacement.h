#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/effects/common/ParamListeners.h"

#include <memory>

// The displacement device ("displacement" 3): moves every pixel along a direction by an
// amount that a map decides pixel by pixel (its luminance, its chroma, which also turns
// the direction by the hue, or one of its channels). The map is another track's tap,
// named by the device, or the picture itself; "contour" softens it first.
class Displacement : public Effect {
  public:
    explicit Displacement(const DevicePointer& pluginDevice);
    ~Displacement() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    std::shared_ptr<quenlark::foundation::live::DeviceParam> displacementMapParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> contourParam;
    ParamListeners listeners;
    VideoPluginShaderProcessor mainPass;
    GaussianBlurPass contourBlur;
    glm::vec2 displacementPolar{0.0f};
};
