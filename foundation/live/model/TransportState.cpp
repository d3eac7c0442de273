/*
 * Beat length from tempo: 0.5 s at 120 bpm, and also at tempo 0.
 */
#include "foundation/live/model/TransportState.h"

#include <cmath>

namespace quenlark::foundation::live {

double TransportState::getSecondsPerBeat() const {
    return std::isfinite(tempo) && tempo > 0.0 ? 60.0 / tempo : 60.0 / defaultTempo;
}

} // namespace quenlark::foundation::live
