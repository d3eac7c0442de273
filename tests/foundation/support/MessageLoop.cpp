#include "tests/foundation/support/MessageLoop.h"

#include <memory>
#include <thread>

namespace juce {
// One step of the Linux message loop, which JUCE's own loop-running calls are built on.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace quenlark::foundation::testing {
namespace {

void dispatchOrWait() {
    if (!juce::dispatchNextMessageOnSystemQueue(true))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

bool MessageLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        dispatchOrWait();
    }
    return true;
}

bool MessageLoop::runPending(std::chrono::milliseconds timeout) {
    // Shared with the marker message, which may still arrive after a timeout.
    const auto markerSeen = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([markerSeen] { *markerSeen = true; });
    return runUntil([&] { return *markerSeen; }, timeout);
}

} // namespace quenlark::foundation::testing
