/*
 * Declares the older feedback effect, which keeps its echo between frames in two owned buffers and
 * builds its output with two blend processors.
 */
#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "render/BlendProcessor.h"

#include <memory>

// The older feedback device ("feedback" 2): an echo of the picture, shifted towards an
// origin and faded, composited over the picture one frame late.
class DeprecatedFeedback : public Effect {
  public:
    explicit DeprecatedFeedback(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    // The shader that turns the picture and the previous echo into the next echo.
    VideoPluginShaderProcessor pass;
    quenlark::lumatrope::BlendProcessor replaceBlend{quenlark::lumatrope::BlendProcessorMode::Replace};
    quenlark::lumatrope::BlendProcessor overBlend{quenlark::lumatrope::BlendProcessorMode::Over};
    // echoA holds last frame's echo, which the pass reads and render composites; echoB receives
    // this frame's echo and is then copied into echoA.
    std::shared_ptr<quenlark::lumatrope::Fbo> echoA;
    std::shared_ptr<quenlark::lumatrope::Fbo> echoB;
    float amount = 0.0f;
    float gain = 1.0f;
    // Defaults: the origin sits at the centre and there is no offset.
    glm::vec2 origin{0.5f, 0.5f};
    glm::vec2 offset{0.0f, 0.0f};
};
