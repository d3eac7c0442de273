#include "platform/media/RetiredThreads.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace quenlark::platform::media {
namespace {

// How long exit waits for retired threads before it lets the last ones go unjoined.
constexpr auto exitWait = std::chrono::seconds(2);
// How often a wait for retired threads looks whether they have ended.
constexpr auto poll = std::chrono::milliseconds(5);

class Retirement {
  public:
    ~Retirement() {
        joinWithin(exitWait);
        const std::lock_guard lock(mutex);
        for (auto& entry : threads)
            entry.thread.detach();
    }

    void add(std::thread thread, RetiredThreads::EndFlag ended) {
        const std::lock_guard lock(mutex);
        threads.push_back({std::move(thread), std::move(ended)});
    }

    std::size_t joinWithin(std::chrono::milliseconds limit) {
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        std::size_t running = joinFinished();
        while (running > 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(poll);
            running = joinFinished();
        }
        return running;
    }

    std::size_t joinFinished() {
        const std::lock_guard lock(mutex);
        std::erase_if(threads, [](Entry& entry) {
            if (!entry.ended->load())
                return false;
            entry.thread.join();
            return true;
        });
        return threads.size();
    }

  private:
    struct Entry {
        std::thread thread;
        RetiredThreads::EndFlag ended;
    };

    std::mutex mutex;
    std::vector<Entry> threads;
};

Retirement& retirement() {
    static Retirement instance;
    return instance;
}

} // namespace

void RetiredThreads::retire(std::thread thread, EndFlag ended) {
    auto& threads = retirement();
    threads.joinFinished();
    threads.add(std::move(thread), std::move(ended));
}

std::size_t RetiredThreads::joinFinished() {
    return retirement().joinFinished();
}

std::size_t RetiredThreads::joinWithin(std::chrono::milliseconds limit) {
    return retirement().joinWithin(limit);
}

} // namespace quenlark::platform::media
