#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <array>
#include <memory>
#include <utility>

// The bend device ("bend" 1): zooms, twists and pinches the picture inside a region of a
// few corners (a circle for many) around a centre point and changes its brightness there,
// faded from the centre to the rim, then mixes the result with the input by separate dry
// and wet gains. Every parameter is copied each frame and written at render.
class Bend : public Effect {
  public:
    explicit Bend(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    static const std::array<std::pair<quenlark::foundation::Symbol, float Bend::*>, 11>& floatParameters();

    VideoPluginShaderProcessor pass;
    glm::vec3 centerPos{0.0f};
    float dry = 1.0f;
    float wet = 1.0f;
    float angle = 0.0f;
    float size = 0.1f;
    float turn = 0.0f;
    float pinch = 0.0f;
    float ease = 0.0f;
    float amount = 0.0f;
    float shape = 4.0f;
    float zoom = 0.0f;
    float bright = 0.0f;
};
