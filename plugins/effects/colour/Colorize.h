#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

// The colorize device ("Colorize" 1): maps the picture's intensity onto a gradient of two
// or three colours, optionally mixed in Oklab. No amount at all copies the picture.
class Colorize : public Effect {
  public:
    explicit Colorize(const DevicePointer& pluginDevice);
    ~Colorize() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    ParamListeners listeners;
    VideoPluginShaderProcessor pass;
    float dryWet = 0.0f;
    float dryWet1 = 0.0f;
    float dryWet2 = 0.0f;
    float dryWet3 = 0.0f;
};
