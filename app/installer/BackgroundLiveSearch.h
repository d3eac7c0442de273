#pragma once

#include "foundation/livesetup/LiveApp.h"

#include <juce_events/juce_events.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quenlark::lumatrope {

// What a search for Live found: the running Live, if any, and whether it still needs
// setting up; or the error the search raised.
struct LiveFinding {
    std::shared_ptr<foundation::LiveApp> app;
    bool setupNeeded = false;
    std::exception_ptr error;
};

// Looks for a running Live, and at its set-up, on a thread of its own: going through the
// system's processes (thousands of them on a busy desktop) must not hold up the message
// thread, which draws the frames. One search at a time; the finding is handed over on the
// message thread. Destroying the object waits for a search under way and drops its finding.
class BackgroundLiveSearch : private juce::AsyncUpdater {
  public:
    explicit BackgroundLiveSearch(std::function<void(const LiveFinding&)> onFinding);
    ~BackgroundLiveSearch() override;

    BackgroundLiveSearch(const BackgroundLiveSearch&) = delete;
    BackgroundLiveSearch& operator=(const BackgroundLiveSearch&) = delete;

    // Starts a search unless one is under way, or its finding is not handed over yet.
    void start();
    bool isSearching() const { return searching; }

  private:
    void handleAsyncUpdate() override;
    static LiveFinding search();

    std::function<void(const LiveFinding&)> onFinding;
    std::thread worker;
    std::mutex findingLock;
    std::optional<LiveFinding> finding;
    // Message thread only.
    bool searching = false;
};

} // namespace quenlark::lumatrope
