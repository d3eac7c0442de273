#include "platform/media/RetiredThreadList.h"

#include <algorithm>

namespace quenlark::platform::media {

namespace {

// How often a wait for retired threads looks whether they have ended.
constexpr auto poll = std::chrono::milliseconds(5);

} // namespace

RetiredThreadList::RetiredThreadList() {
    threads.reserve(mostKept);
}

RetiredThreadList::~RetiredThreadList() {
    const std::lock_guard lock(mutex);
    joinEnded();
    for (auto& entry : threads)
        entry.thread.detach();
}

void RetiredThreadList::add(std::thread thread, EndFlag ended) {
    const std::lock_guard lock(mutex);
    joinEnded();
    if (threads.size() >= mostKept) {
        threads.front().thread.detach();
        threads.erase(threads.begin());
    }
    // Within the room reserved at the start: nothing here allocates, so a reader's
    // destructor never throws.
    threads.push_back({std::move(thread), std::move(ended)});
}

std::size_t RetiredThreadList::joinFinished() {
    const std::lock_guard lock(mutex);
    joinEnded();
    return threads.size();
}

std::size_t RetiredThreadList::joinWithin(std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    std::size_t running = joinFinished();
    while (running > 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(poll);
        running = joinFinished();
    }
    return running;
}

void RetiredThreadList::joinEnded() {
    std::erase_if(threads, [](Entry& entry) {
        if (!entry.ended->load())
            return false;
        entry.thread.join();
        return true;
    });
}

} // namespace quenlark::platform::media
