#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <memory>

// The oldest displacement: one channel of the map moves the picture along one direction
// around an offset. Registered after Displacement for the same device version, so no
// device makes it; kept so that the registry's table is whole.
class DeprecatedDisplacement : public Effect {
  public:
    explicit DeprecatedDisplacement(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    VideoPluginShaderProcessor mainPass;
    int channel = 0;
    float amount = 0.0f;
    float offset = 0.5f;
    float angle = 0.0f;
    float wrapmode = 0.0f;
};
