#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace quenlark::foundation::testing {

// Runs the work on a thread of its own with a stack of the given size, and waits for it. A
// recursion that does not bound its depth then overflows the stack at a nesting any test
// can afford to build, instead of only at one deep enough for the main thread's stack.
inline void runOnSmallStack(const std::function<void()>& work, std::size_t stackBytes = 256 * 1024) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const int started = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (started != 0)
        throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
}

} // namespace quenlark::foundation::testing
