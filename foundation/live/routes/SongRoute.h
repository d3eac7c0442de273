#pragma once

#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/song": the song's track lists and its transport (tempo, playing, loop,
// signature, launch quantization, jumps), reported to the listener as they change.
class SongRoute : public OscRoute {
  public:
    SongRoute() : OscRoute("/quenlark/song") {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
