#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "render/ShaderLibrary.h"

#include <array>
#include <string>

// One pass whose two float uniforms are named like the two parameters that set them each
// frame: the brightness-contrast and hue-saturation devices. They always draw.
class TwoUniformEffect : public Effect {
  public:
    TwoUniformEffect(const DevicePointer& pluginDevice, const quenlark::lumatrope::ShaderStagePair& stages,
                     std::array<quenlark::foundation::Symbol, 2> parameterNames);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    VideoPluginShaderProcessor pass;
    std::array<quenlark::foundation::Symbol, 2> names;
};

// "brightnessContrast" 2: contrast around the grey 0.62, brightness on all four channels.
class BrightnessContrast : public TwoUniformEffect {
  public:
    explicit BrightnessContrast(const DevicePointer& pluginDevice);
};

// "hueSaturation" 2: hue turn and saturation factor in the hexcone HSV model.
class HueSaturation : public TwoUniformEffect {
  public:
    explicit HueSaturation(const DevicePointer& pluginDevice);
};
