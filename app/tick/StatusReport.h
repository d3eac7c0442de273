#pragma once

#include "foundation/live/model/LiveSender.h"
#include "foundation/live/model/LiveState.h"

namespace quenlark::lumatrope {

// The role of the Live-side devices that show the program's status.
inline constexpr int statusDeviceRole = 5;

// Tells every live status device of the set, in id order, the frame rate ("fps"), the
// longest frame time in milliseconds ("mft") and the connection status
// ("connectionstatus").
void sendFrameStatus(const foundation::live::LiveState& state, foundation::live::LiveSender& sender,
                     float averageFps, float longestFrameSeconds, int connectionStatus);

} // namespace quenlark::lumatrope
