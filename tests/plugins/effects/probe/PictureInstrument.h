#pragma once

#include "engine/plugins/Instrument.h"
#include "foundation/live/plugins/PluginManager.h"
#include "render/BlendProcessor.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace effect_probe {

// The probe's own instrument: fills its track's picture with one of the probe's pictures,
// stretched, chosen by its "picture" parameter (an index). Class "probePicture", version 1.
class PictureInstrument : public Instrument {
  public:
    PictureInstrument(
        const DevicePointer& pluginDevice,
        std::shared_ptr<const std::vector<std::shared_ptr<quenlark::lumatrope::Texture>>> pictures);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    std::shared_ptr<const std::vector<std::shared_ptr<quenlark::lumatrope::Texture>>> textures;
    quenlark::lumatrope::BlendProcessor replace{quenlark::lumatrope::BlendProcessorMode::Replace};
    std::size_t index = 0;
};

// Uploads the pictures and registers the instrument on the manager.
void registerPictureInstrument(quenlark::foundation::PluginManager& manager,
                               const std::vector<juce::Image>& pictures);

} // namespace effect_probe
