#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/generators/PhaseAccumulator.h"

#include <memory>

// The first wavvy device ("wavvy" 1): displaces the picture by a moving, multi-octave
// value noise, like a liquid surface, read through a crossfade of two edge modes. Every
// parameter is copied each frame; the noise runs on clock time.
class Wavvy : public Effect {
  public:
    explicit Wavvy(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    VideoPluginShaderProcessor pass;
    float amount = 0.0f;
    float scale = 0.0f;
    float shape = 0.0f;
    bool complex = false;
    int wrapA = 0;
    int wrapB = 0;
    float wrapInterpolation = 0.0f;
    PhaseAccumulator phase;
    PhaseAccumulator2D move;
};

// The noise speed of a "motion" value: 5 sign(v) |v|^1.31415 units per second.
double wavvyPhaseSpeed(float motion);
