#pragma once

#include "foundation/live/routes/OscRoute.h"

namespace quenlark::foundation::live {

// "/quenlark/native_device": Live's own devices and racks as the control surface reports
// them: role, activity, name, and a rack's chains.
class NativeDeviceRoute : public OscRoute {
  public:
    NativeDeviceRoute() : OscRoute("/quenlark/native_device") {}

    void handle(std::shared_ptr<LiveState>& target, LiveStateChangedListener* listener,
                const OscMessage& message) override;
};

} // namespace quenlark::foundation::live
