#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"
#include "plugins/effects/generators/PhaseAccumulator.h"
#include "render/Texture.h"

#include <memory>

// The cell device ("Voronoi" 2 and 3): fills the picture with the cells of a hexagonal
// lattice whose seeds wobble, drift, cycle through colours and fade in and out, drawn as
// rounded polygons ("mode" 0) or discs (any other mode), optionally bleeding into each
// other with a tint and taking brightness and colour from the picture, and laid over it.
// The pattern runs on clock time. Until the device sends its scale the effect copies
// the picture: the lattice has no size yet.
class Voronoi : public Effect {
  public:
    explicit Voronoi(const DevicePointer& pluginDevice);
    ~Voronoi() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void setupParameterListeners(const DevicePointer& pluginDevice);
    void setupProcessor(VideoPluginShaderProcessor& pass, const DevicePointer& pluginDevice);
    void updateScaleAngleOffset(quenlark::foundation::live::DeviceParam* parameter);
    void updateSeedScale(const quenlark::foundation::live::TransportState& time, float seedScale);
    void updateFeatherInfluence();
    void addOffsetCompensation(glm::vec2 delta);
    template <typename T>
    void setOnBothPasses(const char* name, T value);

    VideoPluginShaderProcessor polygonalPass;
    VideoPluginShaderProcessor circularPass;
    std::shared_ptr<quenlark::lumatrope::Texture> noiseTexture;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> scaleRotationOffsetAnchor;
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
    float angle = 0.0f;
    float moveSpeed = 0.0f;
    float moveAngle = 0.0f;
    float dryWet = 0.0f;
    int mode = 0;
    bool scaleReceived = false;
    glm::vec2 seedScaleStretch{1.0f, 1.0f};
    ParamListeners listeners;
};
