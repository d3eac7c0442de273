#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <glm/vec2.hpp>
#include <memory>

// The older transform: moves, turns and scales the picture about an anchor in texture
// coordinates, fills the uncovered area by a blend of two wrap modes and mixes linearly
// with the untouched picture. It draws every frame.
class DeprecatedTransform : public Effect {
  public:
    explicit DeprecatedTransform(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    // The shader's angle for the device's rotation in degrees: radians of 360 less it.
    static float shaderRotation(float degrees);

  private:
    VideoPluginShaderProcessor pass;
    glm::vec2 scale{1.0f};
    bool linkScale = false;
    glm::vec2 position{0.0f};
    glm::vec2 anchor{0.0f};
    float rotation = 0.0f;
    float dryWet = 1.0f;
    int wrapModeA = 0;
    int wrapModeB = 0;
    float wrapInterpolation = 0.0f;
};
