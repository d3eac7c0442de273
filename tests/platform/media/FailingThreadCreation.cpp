#include "tests/platform/media/FailingThreadCreation.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace quenlark::platform::media::testing {
namespace {

std::atomic<bool> failing{false};

} // namespace

FailingThreadCreation::FailingThreadCreation() {
    failing = true;
}

FailingThreadCreation::~FailingThreadCreation() {
    failing = false;
}

} // namespace quenlark::platform::media::testing

// Stands in front of the C library's (or a sanitizer's) pthread_create for the whole program.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*body)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (quenlark::platform::media::testing::failing)
        return EAGAIN;
    return next(thread, attributes, body, argument);
}
