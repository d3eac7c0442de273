#include "tests/platform/media/FailingAllocations.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace quenlark::platform::media::testing {
namespace {

std::atomic<bool> failing{false};
// The thread whose allocations still succeed while failing.
std::atomic<pthread_t> spared{};

} // namespace

FailingAllocations::FailingAllocations() {
    spared = pthread_self();
    failing = true;
}

FailingAllocations::~FailingAllocations() {
    failing = false;
}

} // namespace quenlark::platform::media::testing

// Replaces the global allocation function; the standard deallocation functions free what it
// allocates, and the other forms of new call it.
void* operator new(std::size_t size) {
    using namespace quenlark::platform::media::testing;
    if (failing && pthread_equal(pthread_self(), spared.load()) == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
