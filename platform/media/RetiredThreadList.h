#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlark::platform::media {

// Threads let go of before they have ended, each joined once it has: when the next one
// comes, on `joinFinished`, or when the list goes. A thread whose read blocks on a stalled
// file cannot be ended from outside, so the list keeps at most `mostKept` running ones:
// past that, the oldest is detached. It still ends on its own once its read returns; only
// the join is given up, which nothing waits for. Going, the list joins those that have
// ended and detaches the rest without waiting. Any thread.
class RetiredThreadList {
  public:
    using EndFlag = std::shared_ptr<const std::atomic<bool>>;

    // Running threads kept joinable at most.
    static constexpr std::size_t mostKept = 16;

    RetiredThreadList();
    ~RetiredThreadList();

    RetiredThreadList(const RetiredThreadList&) = delete;
    RetiredThreadList& operator=(const RetiredThreadList&) = delete;

    // Takes `thread`, whose body sets `ended` as its very last step.
    void add(std::thread thread, EndFlag ended);
    // Joins the threads that have ended; the number still kept running.
    std::size_t joinFinished();
    // Joins the threads as they end, for up to `limit`; the number still kept running.
    std::size_t joinWithin(std::chrono::milliseconds limit);

  private:
    struct Entry {
        std::thread thread;
        EndFlag ended;
    };

    // With `mutex` held.
    void joinEnded();

    std::mutex mutex;
    std::vector<Entry> threads;
};

} // namespace quenlark::platform::media
