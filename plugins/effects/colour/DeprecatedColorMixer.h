#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

#include <memory>

// The first colour mixer ("colormixer" 1): mixes another track's image, or the picture
// itself when there is none, into the picture in RGB inside a hue rotation, in Oklab or
// in Y'UV, shaped by plain multipliers. It always draws.
class DeprecatedColorMixer : public Effect {
  public:
    explicit DeprecatedColorMixer(const DevicePointer& pluginDevice);
    ~DeprecatedColorMixer() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    VideoPluginShaderProcessor rgbPass;
    VideoPluginShaderProcessor oklabPass;
    VideoPluginShaderProcessor yuvPass;
    int colourSpace = 0;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> sidechainParam;
    ParamListeners listeners;
};
