/*
 * Ticks every intervalMs and serves only if served was not called within that interval; lastServed
 * starts far back, so the first tick serves.
 */
#include "app/tick/LinkServiceTimer.h"

namespace quenlark::lumatrope {

LinkServiceTimer::LinkServiceTimer(std::function<void()> serveLink, std::function<double()> clock)
    : serve(std::move(serveLink)), now(std::move(clock)) {
    startTimer(intervalMs);
}

LinkServiceTimer::~LinkServiceTimer() {
    stopTimer();
}

void LinkServiceTimer::timerCallback() {
    if (now() - lastServed >= intervalMs / 1000.0)
        serve();
}

} // namespace quenlark::lumatrope
