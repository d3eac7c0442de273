#pragma once

#include "engine/plugins/Effect.h"
#include "media/outputs/SyphonOutput.h"
#include "plugins/effects/common/ParamListeners.h"

// Publishes a small preview of the picture at its place in the chain for other programs
// ("Monitor " and the device id) and passes the picture on unchanged. Can ask to be
// rendered while its track is silent.
class VideoMonitor : public Effect {
  public:
    explicit VideoMonitor(const DevicePointer& pluginDevice);
    ~VideoMonitor() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    ParamListeners listeners;
    quenlark::lumatrope::SyphonOutput output;
};
