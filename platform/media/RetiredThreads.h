#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace quenlark::platform::media {

// Worker threads let go of before they have ended, so that their owner never waits for a
// read that blocks (a stalled network folder). Each runs to its end on its own and is
// joined once it has: by a later retirement, by `joinFinished`, or at exit. Any thread.
class RetiredThreads {
  public:
    using EndFlag = std::shared_ptr<const std::atomic<bool>>;

    // Takes `thread`, whose body sets `ended` as its very last step.
    static void retire(std::thread thread, EndFlag ended);
    // Joins the retired threads that have ended; the number still running.
    static std::size_t joinFinished();
    // Joins the retired threads as they end, for up to `limit`; the number still running.
    static std::size_t joinWithin(std::chrono::milliseconds limit);
};

} // namespace quenlark::platform::media
