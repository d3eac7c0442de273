#pragma once

#include "platform/media/RetiredThreadList.h"

#include <chrono>
#include <cstddef>
#include <thread>

namespace quenlark::platform::media {

// Worker threads let go of before they have ended, so that their owner never waits for a
// read that blocks (a stalled network folder): the process's RetiredThreadList. Each runs
// to its end on its own and is joined once it has; at exit, those still running are let
// go without waiting. Any thread.
class RetiredThreads {
  public:
    using EndFlag = RetiredThreadList::EndFlag;

    // Takes `thread`, whose body sets `ended` as its very last step.
    static void retire(std::thread thread, EndFlag ended);
    // Joins the retired threads that have ended; the number still running.
    static std::size_t joinFinished();
    // Joins the retired threads as they end, for up to `limit`; the number still running.
    static std::size_t joinWithin(std::chrono::milliseconds limit);
};

} // namespace quenlark::platform::media
