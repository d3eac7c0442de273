#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <glm/vec2.hpp>
#include <memory>

// The older mirror: the centre in texture coordinates, every setting written to the
// shader as it arrives; it draws every frame.
class DeprecatedMirror : public Effect {
  public:
    explicit DeprecatedMirror(const DevicePointer& pluginDevice);

    void parameterChanged(const quenlark::foundation::Symbol& name,
                          const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    VideoPluginShaderProcessor pass;
    glm::vec2 center{0.5f};
};
