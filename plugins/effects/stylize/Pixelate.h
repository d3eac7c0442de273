#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <memory>

// Paints the picture as a grid of cells, growing with an amount per axis, from its colours
// at the cell corners: flat blocks or blends between the corners. Version 4 devices get
// cells in square coordinates, older ones cells counted in pixels.
class Pixelate : public Effect {
  public:
    explicit Pixelate(const DevicePointer& device);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    // The shader's amount: amounts above 1 count as 1, then 1 - 2^(-10 x), exactly 1 at 1.
    static float easedAmount(float amount);

  private:
    VideoPluginShaderProcessor pass;
    float xAmount = 0.0f;
    float yAmount = 0.0f;
    float interpolate = 0.0f;
    bool link = false;
};
