#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

#include <glm/vec2.hpp>
#include <memory>

// Moves, turns and scales the picture about an anchor in square coordinates (the same
// unit on both axes), fills the uncovered area by a wrap mode and cross-fades with the
// untouched picture. Version 4 devices send each setting alone, version 5 devices send
// anchor, offset, scale, link and rotation together in "transformData".
class Transform : public Effect {
  public:
    explicit Transform(const DevicePointer& pluginDevice);
    ~Transform() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

    // The shader's angle for a rotation in degrees: radians, turning the other way.
    static float shaderRotation(float degrees);
    // Whether the settings leave the picture as it is (the anchor then plays no part).
    bool isIdentity() const;

  private:
    void bindSeparateSettings(const DevicePointer& pluginDevice);
    void bindTransformData(const DevicePointer& pluginDevice);

    ParamListeners listeners;
    VideoPluginShaderProcessor pass;
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    bool linkScale = false;
    float rotationDegrees = 0.0f;
    float dryWet = 0.0f;
};
