#pragma once

#include "engine/plugins/Effect.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include <memory>

namespace engine_testing {

// An effect that draws nothing, for tests of what every plug-in shares.
class IdleEffect : public Effect {
  public:
    using Effect::Effect;
    void render(const quenlark::foundation::live::TransportState&,
                const std::shared_ptr<quenlark::lumatrope::Fbo>&,
                const std::shared_ptr<quenlark::lumatrope::Fbo>&, const SidechainTextures&) override {}
};

inline std::shared_ptr<IdleEffect> makeIdleEffect() {
    return std::make_shared<IdleEffect>(
        std::make_shared<quenlark::foundation::live::AbletonDeviceRepresentation>());
}

} // namespace engine_testing
