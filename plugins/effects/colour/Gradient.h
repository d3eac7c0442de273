#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

// The gradient device ("Gradient" 1 and 2): lays two colour bands over the picture,
// meeting along a line (version 1), or along a line, a bent line, a cone or a stretched
// circle, optionally repeated (version 2). No amount copies the picture.
class Gradient : public Effect {
  public:
    explicit Gradient(const DevicePointer& pluginDevice);
    ~Gradient() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    bool drawsAnything() const;

    ParamListeners listeners;
    VideoPluginShaderProcessor pass;
    // Version 1 devices have no per-colour amounts; only their overall amount counts.
    bool perColourAmounts;
    float dryWet = 1.0f;
    float dryWet1 = 1.0f;
    float dryWet2 = 1.0f;
};
