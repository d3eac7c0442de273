#pragma once

#include <functional>
#include <memory>

namespace quenlark::foundation {

// Seconds on the monotonic clock, in whole milliseconds. The origin is arbitrary: only
// differences mean something. Safe on any thread.
double currentTimeSeconds();

// While it lives, currentTimeSeconds() returns what `source` returns, so that tests can drive
// every timed decision without waiting. The previous source comes back when it is destroyed.
class ScopedTimeSource {
  public:
    explicit ScopedTimeSource(std::function<double()> source);
    ~ScopedTimeSource();
    ScopedTimeSource(const ScopedTimeSource&) = delete;
    ScopedTimeSource& operator=(const ScopedTimeSource&) = delete;

  private:
    std::shared_ptr<const std::function<double()>> previous;
};

} // namespace quenlark::foundation
