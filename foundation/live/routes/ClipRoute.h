#pragma once

#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/clip": one clip's status, name, media file, looping, markers, warping and
// warp markers.
class ClipRoute : public OscRoute {
  public:
    ClipRoute() : OscRoute("/quenlark/clip") {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
