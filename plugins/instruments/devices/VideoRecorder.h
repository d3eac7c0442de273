#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "foundation/util/Symbol.h"
#include "media/outputs/SyphonOutput.h"
#include "plugins/effects/common/ParamListeners.h"

// Publishes the full-size picture at its place in the chain for recording programs
// ("Recorder " and the device id) and passes the picture on unchanged. Always rendered.
// Unless the recording codec keeps alpha, the published picture is made opaque with its
// colour premultiplied.
class VideoRecorder : public Effect {
  public:
    explicit VideoRecorder(const DevicePointer& pluginDevice);
    ~VideoRecorder() override;

    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    ParamListeners listeners;
    quenlark::lumatrope::SyphonOutput output;
    VideoPluginShaderProcessor consolidatePass;
    quenlark::foundation::Symbol codec;
};
