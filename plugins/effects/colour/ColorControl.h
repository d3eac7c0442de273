#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <glm/vec3.hpp>

// The colour control device ("colorcontrol" 1): scales and curves each RGB channel, then
// colours the picture with up to three colours (low, mid, high) chosen by intensity.
// Parameters are copied each frame and every uniform is written at render.
class ColorControl : public Effect {
  public:
    explicit ColorControl(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    VideoPluginShaderProcessor pass;
    // Hue, saturation and lightness of the low, mid and high colour.
    glm::vec3 lowColour{0.0f};
    glm::vec3 midColour{0.5f};
    glm::vec3 highColour{1.0f};
    int colorizeLow = 0;
    int colorizeMid = 0;
    int colorizeHigh = 0;
    glm::vec3 multipliers{1.0f};
    glm::vec3 powers{0.0f};
    bool linkPower = false;
    bool linkMultiplier = false;
    float keepLuma = 1.0f;
    float midPoint = 1.0f;
    float separation = 1.0f;
    float dryWet = 1.0f;
};
