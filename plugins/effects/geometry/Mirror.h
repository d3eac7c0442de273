#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

#include <memory>

// Flips the picture horizontally or vertically and mirrors one side of it onto the other
// about a centre given in square coordinates.
class Mirror : public Effect {
  public:
    explicit Mirror(const DevicePointer& pluginDevice);
    ~Mirror() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechains) override;

  private:
    void bindSwitch(const DevicePointer& device, const char* name, bool& copy);

    ParamListeners listeners;
    VideoPluginShaderProcessor pass;
    bool mirrorX = false;
    bool mirrorY = false;
    bool flipX = false;
    bool flipY = false;
};
