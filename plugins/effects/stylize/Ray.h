#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <glm/vec3.hpp>
#include <memory>

namespace quenlark::lumatrope {

// Light shafts: every pixel gathers the light of the pixels on the line towards a light
// position that lie below (or above) a luminance threshold, falling off along the line,
// and adds it to the picture.
class Ray : public Effect {
  public:
    explicit Ray(const DevicePointer& device);

    void parameterChanged(const foundation::Symbol& name,
                          const std::shared_ptr<foundation::live::DeviceParam>& parameter) override;
    void render(const foundation::live::TransportState& transport, const std::shared_ptr<Fbo>& source,
                const std::shared_ptr<Fbo>& target, const SidechainTextures& sidechains) override;

    // The shader's anisotropy for the device's value b: 2^(sign(b) |b|^2.5).
    static float shaderXyBend(float bend);

  private:
    VideoPluginShaderProcessor pass;
    glm::vec3 lightPosition{0.0f};
    float dry = 1.0f;
    float wet = 1.0f;
    float rayLength = 1.0f;
    float decay = 0.95f;
    float fadeIn = 0.0f;
    float luminanceThreshold = 0.0f;
    float xyBend = 1.0f;
    int hiPass = 0;
};

} // namespace quenlark::lumatrope
