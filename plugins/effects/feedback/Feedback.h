#pragma once

#include "engine/plugins/Effect.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"

#include <memory>

// The feedback device ("feedback" 3 to 5): mixes the picture with its own previous output,
// scaled, turned about an anchor and shifted, by a ratio and one of three blend rules; or
// with another track's tap instead of the previous output. Version 3 eases the ratio in,
// version 5 receives the whole transform as one parameter.
class Feedback : public Effect {
  public:
    explicit Feedback(const DevicePointer& pluginDevice);
    ~Feedback() override;

    void update(const quenlark::foundation::live::TransportState& state) override;
    void render(const quenlark::foundation::live::TransportState& transport,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                const std::shared_ptr<quenlark::lumatrope::Fbo>& target,
                const SidechainTextures& sidechainImages) override;

  private:
    void bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel, int version);
    void setTransformData(const quenlark::foundation::live::DeviceParam& transformData);

    ParamListeners listeners;
    VideoPluginShaderProcessor mainPass;
    std::shared_ptr<quenlark::lumatrope::Fbo> feedbackImage;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> sidechainEnabledParam;
    std::shared_ptr<quenlark::foundation::live::DeviceParam> sidechainIdParam;
    float ratio = 0.0f;
    float inputGain = 1.0f;
};
