#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

// The colour utility ("colorUtility" 1 and 2): brightness, contrast, inversion that keeps
// the hue, alpha handling, hue and saturation. Neutral settings copy the picture.
class ColorUtility : public Effect {
  public:
    explicit ColorUtility(const DevicePointer& pluginDevice);
    ~ColorUtility() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    bool isNeutral() const;

    ParamListeners listeners;
    VideoPluginShaderProcessor pass;
    bool invertBright = false;
    float brightness = 1.0f;
    bool consolidateAlpha = false;
    float alphaMultiplier = 1.0f;
    float contrast = 1.0f;
    float hue = 0.0f;
    float saturation = 1.0f;
};
