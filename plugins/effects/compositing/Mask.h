#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <memory>

// Multiplies the picture by the brightness of another track's picture, taken through the
// sidechain input "mask"; without one the picture passes unchanged.
class Mask : public Effect {
  public:
    explicit Mask(const DevicePointer& device);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    static quenlark::foundation::Symbol maskInput();

  private:
    VideoPluginShaderProcessor pass;
    float gain = 1.0f;
    int invert = 0;
};
