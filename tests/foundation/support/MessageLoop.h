#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

namespace quenlark::foundation::testing {

// JUCE set up with the test's own thread as the message thread, and the loop run by hand,
// for as long as the object lives.
class MessageLoop {
  public:
    // Dispatches messages until `done` is true; false when `timeout` passed first.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Dispatches every message posted before this call, from any thread (the queue is first
    // in, first out); false when that took longer than `timeout`.
    bool runPending(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  private:
    juce::ScopedJuceInitialiser_GUI juce;
};

} // namespace quenlark::foundation::testing
