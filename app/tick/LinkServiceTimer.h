#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace quenlark::lumatrope {

// Serves the Live link when no output window does. The windows' ticks run the frame's
// update at the target frame rate; with that rate at 0, without windows, or with windows
// that cannot tick, nothing else would drain the link's receive queue, register with Live
// or report the status. Every interval this timer runs the update, unless one ran within
// that interval. Message thread only.
class LinkServiceTimer : private juce::Timer {
  public:
    static constexpr int intervalMs = 50;

    // `serve` runs the frame's update, which must call served; `now` gives seconds.
    LinkServiceTimer(std::function<void()> serve, std::function<double()> now);
    ~LinkServiceTimer() override;

    // Every update tells of itself, whoever ran it.
    void served(double time) { lastServed = time; }

    void timerCallback() override;

  private:
    std::function<void()> serve;
    std::function<double()> now;
    double lastServed = -1.0e9;
};

} // namespace quenlark::lumatrope
