#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"
#include "plugins/effects/generators/PhaseAccumulator.h"
#include "render/Texture.h"

#include <memory>

// The first cell device ("Voronoi" 1), kept so that sets saved with it look as they did:
// the same drifting hexagonal cells as the later version from one shader that holds both
// shapes, mixed opaquely with the picture. Until the device sends its scale the effect
// copies the picture: the lattice has no size yet.
class DeprecatedVoronoi : public Effect {
  public:
    explicit DeprecatedVoronoi(const DevicePointer& pluginDevice);
    ~DeprecatedVoronoi() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void bindDriftAndTimes(const DevicePointer& pluginDevice);
    void bindLook(const DevicePointer& pluginDevice);
    void updateScaleAngleOffset(quenlark::foundation::live::DeviceParam* parameter);
    void addOffsetCompensation(glm::vec2 delta);
    double moveSpeedFor(float speed) const;

    VideoPluginShaderProcessor pass;
    std::shared_ptr<quenlark::lumatrope::Texture> noiseTexture;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> scaleAngleOffsetAnchor;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> fillParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> roundnessParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> featherParam;
    glm::vec2 scale{0.0f};
    glm::vec2 offsetCompensation{0.0f};
    glm::vec2 lastAnchor{0.0f};
    glm::vec2 lastOffset{0.0f};
    PhaseAccumulator2D move;
    PhaseAccumulator pointDisplaceTime;
    PhaseAccumulator densityTime;
    PhaseAccumulator colorTime;
    glm::vec2 seedScaleStretch{1.0f, 1.0f};
    float angle = 0.0f;
    float moveSpeed = 0.0f;
    float moveAngle = 0.0f;
    bool scaleReceived = false;
    ParamListeners listeners;
};
