#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <glm/vec3.hpp>

// The older keyer ("keyer" 2): keys the picture by the average of its channels or by
// colour distance in RGB, hue or Cr/Cb, and mixes background and fill linearly. Here
// "keyerType" 0 is the luma key and 1 the colour key. It always draws.
class DeprecatedKeyer : public Effect {
  public:
    explicit DeprecatedKeyer(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

    int getKeyerType() const { return keyerType; }
    int getColourSpace() const { return colourSpace; }

  private:
    quenlark::lumatrope::ShaderProcessor& passForSettings();

    int keyerType = 0;
    VideoPluginShaderProcessor lumaPass;
    float lumaThreshold = 0.0f;
    float lumaSmoothing = 0.0f;
    int lumaInvert = 0;
    int colourSpace = 0;
    VideoPluginShaderProcessor rgbPass;
    VideoPluginShaderProcessor huePass;
    VideoPluginShaderProcessor chromaPass;
    glm::vec3 keyColour{0.0f};
    float colourSmoothing = 0.0f;
    float colourTolerance = 0.0f;
};
