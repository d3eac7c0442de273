#pragma once

#include "foundation/live/model/TransportState.h"

namespace quenlark::foundation::testing {

// Live's transport stopped at beat 0, 120 beats a minute, at this clock time in seconds.
inline live::TransportState stoppedAt(double seconds) {
    return live::TransportState(0.0, 120.0, seconds, 0.0, false);
}

} // namespace quenlark::foundation::testing
