#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace quenlark::lumatrope {

// Turns SIGTERM and SIGINT into an orderly quit on the message thread: the handlers only
// raise a flag, which a timer looks at every 50 ms. The previous handlers come back when
// the object goes. One at a time.
class QuitSignals : private juce::Timer {
  public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    void timerCallback() override;

    std::function<void()> quit;
};

} // namespace quenlark::lumatrope
