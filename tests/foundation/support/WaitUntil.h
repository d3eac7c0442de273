#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quenlark::foundation::testing {

// Polls the condition every millisecond until it holds (true) or the time is up (false).
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace quenlark::foundation::testing
