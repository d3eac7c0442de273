#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/effects/common/ParamListeners.h"

#include <array>
#include <memory>

// What the blur device does with its picture.
enum class BlurMode { PassThrough = 0, Glow = 1, Bokeh = 2, Sharpen = 3 };

// The blur device ("blur" 3 and 4): a glow (luminance threshold, then a gaussian blur
// added to the input), a bokeh blur of three hexagonal or eight round directional passes,
// or a sharpen, each mixed with the input by a dry/wet amount. Version 3 scales the bokeh
// result plainly, version 4 as a gain.
class Blur : public Effect {
  public:
    explicit Blur(const DevicePointer& pluginDevice);
    ~Blur() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel);
    void updateBlurSize();
    bool leavesPictureUnchanged() const;
    std::shared_ptr<quenlark::lumatrope::Fbo>
    thresholded(const std::shared_ptr<quenlark::lumatrope::Fbo>& source);
    std::shared_ptr<quenlark::lumatrope::Fbo>
    renderBokeh(const std::shared_ptr<quenlark::lumatrope::Fbo>& input);
    void drawBokehPass(std::size_t index, const std::shared_ptr<quenlark::lumatrope::Fbo>& input,
                       const std::shared_ptr<quenlark::lumatrope::Fbo>& from,
                       const std::shared_ptr<quenlark::lumatrope::Fbo>& to);

    VideoPluginShaderProcessor mainPass;
    VideoPluginShaderProcessor thresholdPass;
    std::array<std::unique_ptr<VideoPluginShaderProcessor>, 8> bokehPasses;
    std::shared_ptr<quenlark::lumatrope::Fbo> thresholdTarget;
    ParamListeners listeners;
    GaussianBlurPass blurPass1;
    GaussianBlurPass blurPass2;
    std::shared_ptr<quenlark::lumatrope::Fbo> bokehA;
    std::shared_ptr<quenlark::lumatrope::Fbo> bokehB;
    std::array<glm::vec2, 3> bokehDirections{};
    glm::vec2 size{0.0f};
    glm::vec2 scaledSize{0.0f};
    float dryWet = 0.0f;
    int wrapMode = 0;
    float wrapGain = 1.0f;
    float blurGain = 0.0f;
    float inputGain = 0.0f;
    bool round = false;
    float blurAngle = 0.0f;
    bool linkSize = true;
    float lumThresh = 0.0f;
    float lumThreshSoft = 0.0f;
    int mode = 0;
};
