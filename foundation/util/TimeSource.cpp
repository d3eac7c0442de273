/*
 * Gives the process one clock that tests can replace. currentTimeSeconds reads an installed source
 * if there is one, else the steady clock. ScopedTimeSource installs a source with exchangeSource
 * and restores the previous one on destruction, so nested scopes unwind in order.
 */
#include "foundation/util/TimeSource.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

namespace quenlark::foundation {

namespace {

using Source = std::shared_ptr<const std::function<double()>>;

// Never destroyed, so threads that still read the time while the process exits are safe.
struct Replacement {
    // Lets the usual path, with no replacement, skip the mutex.
    std::atomic<bool> active{false};
    std::mutex mutex;
    Source source;
};

Replacement& replacement() {
    static auto* instance = new Replacement();
    return *instance;
}

Source exchangeSource(Source next) {
    auto& state = replacement();
    const std::lock_guard lock(state.mutex);
    auto previous = std::exchange(state.source, std::move(next));
    state.active = state.source != nullptr;
    return previous;
}

double steadyClockSeconds() {
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    // Truncated to whole milliseconds before dividing, so 1.2345 s reads as 1.234.
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count()) /
           1000.0;
}

} // namespace

double currentTimeSeconds() {
    auto& state = replacement();
    if (state.active.load(std::memory_order_acquire)) {
        Source source;
        {
            const std::lock_guard lock(state.mutex);
            // The source is copied under the lock and called outside it, so a source swapped out
            // meanwhile stays alive until the call returns.
            source = state.source;
        }
        if (source) {
            return (*source)();
        }
    }
    return steadyClockSeconds();
}

ScopedTimeSource::ScopedTimeSource(std::function<double()> source)
    : previous(exchangeSource(std::make_shared<const std::function<double()>>(std::move(source)))) {}

ScopedTimeSource::~ScopedTimeSource() {
    exchangeSource(std::move(previous));
}

} // namespace quenlark::foundation
