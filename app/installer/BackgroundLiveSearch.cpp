/*
 * Runs one Live search at a time on a worker thread and hands its finding to the message thread.
 * The worker stores the finding under findingLock and triggers an async update. handleAsyncUpdate
 * takes the finding out, clears searching and calls the callback.
 */
#include "app/installer/BackgroundLiveSearch.h"

#include "foundation/livesetup/RunningLive.h"
#include "foundation/livesetup/SetupChecks.h"

namespace quenlark::lumatrope {

BackgroundLiveSearch::BackgroundLiveSearch(std::function<void(const LiveFinding&)> handOver)
    : onFinding(std::move(handOver)) {}

BackgroundLiveSearch::~BackgroundLiveSearch() {
    // Joining first lets a running search finish; cancelling after that drops the update it
    // triggered, so onFinding never runs for a destroyed object.
    if (worker.joinable())
        worker.join();
    cancelPendingUpdate();
}

void BackgroundLiveSearch::start() {
    if (searching)
        return;
    searching = true;
    if (worker.joinable())
        worker.join(); // the last search has ended: its finding was handed over
    worker = std::thread([this] {
        auto found = search();
        {
            std::lock_guard guard(findingLock);
            finding = std::move(found);
        }
        triggerAsyncUpdate();
    });
}

LiveFinding BackgroundLiveSearch::search() {
    LiveFinding found;
    try {
        found.app = foundation::findRunningLiveApp();
        found.setupNeeded = found.app != nullptr && foundation::isLiveSetupNeeded(*found.app);
    } catch (...) {
        // The error is captured, because an exception escaping a std::thread's function would
        // terminate the program.
        found.error = std::current_exception();
    }
    return found;
}

void BackgroundLiveSearch::handleAsyncUpdate() {
    std::optional<LiveFinding> found;
    {
        std::lock_guard guard(findingLock);
        found.swap(finding);
    }
    searching = false;
    if (found)
        onFinding(*found);
}

} // namespace quenlark::lumatrope
