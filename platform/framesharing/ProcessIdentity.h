#pragma once

#include <cstdint>
#include <sys/types.h>

namespace quenlark::platform::framesharing {

// When the process started, in clock ticks after boot; 0 when it cannot be read.
std::uint64_t processStartTime(pid_t pid);

// True while the process with that id runs and is the one that started at `startTime`
// (a later process given the same id does not count; neither does a zombie).
bool isProcessAlive(pid_t pid, std::uint64_t startTime);

} // namespace quenlark::platform::framesharing
