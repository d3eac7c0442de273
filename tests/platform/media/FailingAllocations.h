#pragma once

namespace quenlark::platform::media::testing {

// While one lives, every allocation through operator new on a thread other than the one
// that made it throws std::bad_alloc, as when memory runs out. Test programs linking this
// allocate through it (it replaces the global operator new).
class FailingAllocations {
  public:
    FailingAllocations();
    ~FailingAllocations();

    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

} // namespace quenlark::platform::media::testing
