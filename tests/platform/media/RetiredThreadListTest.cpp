// Threads let go of while they still run, as a reader's worker whose read blocks on a
// stalled file: the list keeps only so many, and going away it waits for none of them.
#include "platform/media/RetiredThreadList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlark::platform::media {
namespace {

// Threads that block, as on a stalled read, until the test lets them go (or, so that a
// failing test does not hang, for ten seconds).
class BlockedThreads {
  public:
    ~BlockedThreads() { release(); }

    // A thread that blocks, and its end flag.
    std::pair<std::thread, RetiredThreadList::EndFlag> start() {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, ended] {
            {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
            }
            ended->store(true);
        });
        flags.push_back(ended);
        return {std::move(thread), ended};
    }

    void release() {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

    // Whether every thread started has ended, waiting up to ten seconds.
    bool allEnd() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (const auto& flag : flags) {
            while (!flag->load() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!flag->load())
                return false;
        }
        return true;
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::shared_ptr<std::atomic<bool>>> flags;
};

TEST(RetiredThreadListTest, GoingAwayWaitsForNoThreadStillRunning) {
    BlockedThreads blocked;
    auto list = std::make_unique<RetiredThreadList>();
    auto [thread, ended] = blocked.start();
    list->add(std::move(thread), ended);

    const auto started = std::chrono::steady_clock::now();
    list.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    blocked.release();
    EXPECT_TRUE(blocked.allEnd()) << "the thread let go still ends on its own";
}

TEST(RetiredThreadListTest, KeepsAtMostSoManyRunningAndJoinsThoseThatEnded) {
    BlockedThreads blocked;
    RetiredThreadList list;
    for (std::size_t i = 0; i < RetiredThreadList::mostKept + 4; ++i) {
        auto [thread, ended] = blocked.start();
        list.add(std::move(thread), ended);
    }
    EXPECT_EQ(list.joinFinished(), RetiredThreadList::mostKept) << "the oldest ones were let go";

    blocked.release();
    EXPECT_TRUE(blocked.allEnd()) << "those let go end on their own too";
    EXPECT_EQ(list.joinWithin(std::chrono::seconds(10)), 0u);
}

} // namespace
} // namespace quenlark::platform::media
