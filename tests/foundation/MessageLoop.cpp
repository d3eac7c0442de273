#include "tests/foundation/MessageLoop.h"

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

void MessageLoop::runFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
        dispatchOrWait();
}

} // namespace quenlark::foundation::testing
