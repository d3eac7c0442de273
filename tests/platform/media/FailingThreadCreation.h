#pragma once

namespace quenlark::platform::media::testing {

// While one lives, every new thread of the process fails to start, as when the system has
// none left: pthread_create answers EAGAIN, so std::thread throws std::system_error. Test
// programs linking this start their threads through it.
class FailingThreadCreation {
  public:
    FailingThreadCreation();
    ~FailingThreadCreation();

    FailingThreadCreation(const FailingThreadCreation&) = delete;
    FailingThreadCreation& operator=(const FailingThreadCreation&) = delete;
};

} // namespace quenlark::platform::media::testing
