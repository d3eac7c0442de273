#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/GaussianBlurPass.h"
#include "plugins/effects/common/ParamListeners.h"
#include "plugins/effects/generators/PhaseAccumulator.h"
#include "render/Texture.h"

#include <memory>

// The lava device ("Lava" 1 and 2): a flowing, many-layered value noise coloured by
// slowly cycling hues that drifts, flows and breathes in density, laid over the picture;
// the picture may also tint and distort it ("contour" softens what it reads). The
// pattern runs on clock time, not on the song's beat.
class Lava : public Effect {
  public:
    explicit Lava(const DevicePointer& pluginDevice);
    ~Lava() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void bindDriftAndTimes(const DevicePointer& pluginDevice);
    void bindLook(const DevicePointer& pluginDevice);
    void bindColorRange(const DevicePointer& pluginDevice);
    void bindShape(const DevicePointer& pluginDevice);
    void updateScaleAngleOffset(quenlark::foundation::live::DeviceParam* parameter);
    void addOffsetCompensation(glm::vec2 delta);
    void applyMove(const quenlark::foundation::live::TransportState& time);
    void applyFlow(const quenlark::foundation::live::TransportState& time);
    void setMovementProgress(const quenlark::foundation::live::TransportState& transport);

    VideoPluginShaderProcessor pass;
    std::shared_ptr<quenlark::lumatrope::Texture> noiseTexture;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> scaleAngleOffsetAnchor;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> edgeParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> rippleParam;
    glm::vec2 offsetCompensation{1.0f, 1.0f};
    glm::vec2 lastAnchor{0.0f};
    glm::vec2 lastOffset{0.0f};
    glm::vec2 scale{0.0f};
    PhaseAccumulator2D move;
    PhaseAccumulator2D flow;
    PhaseAccumulator motionTime;
    PhaseAccumulator colorTime;
    PhaseAccumulator densityTime;
    GaussianBlurPass blur;
    float angle = 0.0f;
    float moveSpeed = 0.0f;
    float moveAngle = 0.0f;
    float flowSpeed = 0.0f;
    float flowAngle = 0.0f;
    float dryWet = 1.0f;
    ParamListeners listeners;
};
