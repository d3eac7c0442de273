#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/generators/PhaseAccumulator.h"

#include <memory>

// The later wavvy devices ("wavvy" 2, 3 and 4): noise displacement whose corners change
// along their own time lines. Versions 2 and 3 keep their older shaders and scalings with
// two crossfaded edge modes; version 4 works in equidistant coordinates with one edge
// mode, a wrap gain and a smooth to blocky edge. Every parameter is copied each frame.
class Wavvy_2 : public Effect {
  public:
    explicit Wavvy_2(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void applyMoveSpeed(const quenlark::foundation::live::TransportState& time);
    void setOldVersionUniforms(quenlark::lumatrope::ShaderProcessor& processor, glm::ivec2 size);
    void setVersion4Uniforms(quenlark::lumatrope::ShaderProcessor& processor, glm::ivec2 size);

    VideoPluginShaderProcessor pass;
    float amount = 0.0f;
    float scale = 0.0f;
    float shape = 0.0f;
    float movement = 0.0f;
    bool complex = false;
    bool oldVersion;
    int wrap = 0;
    float wrapGain = 0.0f;
    int wrapA = 0;
    int wrapB = 0;
    float wrapInterpolation = 0.0f;
    PhaseAccumulator phase;
    PhaseAccumulator2D move;
};
