#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <memory>

// The older displacement device ("displacement" 2): each axis moves by its own channel of
// the map, with its own amount and offset. The map is another track's tap, named by either
// of two parameters, or the picture itself.
class DeprecatedDisplacementV2 : public Effect {
  public:
    explicit DeprecatedDisplacementV2(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    VideoPluginShaderProcessor mainPass;
    int channelx = 0;
    int channely = 0;
    float amountx = 0.0f;
    float amounty = 0.0f;
    float offsetx = 0.5f;
    float offsety = 0.5f;
    int wrapmode = 0;
};
