#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>

// The colour mixer ("colormixer" 2 and 3): mixes another track's image into the picture
// and reshapes its colours with gain and curve, per RGB channel inside a hue rotation, in
// Oklab, or in Y'UV with brightness and colour apart ("colorSpace" 0, 2, 1). Settings
// that cannot change the picture copy it.
class ColorMixer : public Effect {
  public:
    explicit ColorMixer(const DevicePointer& pluginDevice);
    ~ColorMixer() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    bool changesPicture(bool hasSidechain) const;
    VideoPluginShaderProcessor& passForColourSpace();

    VideoPluginShaderProcessor rgbPass;
    VideoPluginShaderProcessor oklabPass;
    VideoPluginShaderProcessor yuvPass;
    int colourSpace = 0;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> sidechainParam;
    ParamListeners listeners;
    glm::vec3 rgbMixRatio{1.0f};
    glm::vec3 rgbGain{1.0f};
    glm::vec3 rgbCurve{1.0f};
    float dryWet = 1.0f;
    glm::vec2 yuvMixRatio{1.0f};
    glm::vec2 yuvGain{1.0f};
    glm::vec2 yuvCurve{1.0f};
    float oklabMix = 0.0f;
    float oklabGain = 1.0f;
    float oklabCurve = 1.0f;
};
