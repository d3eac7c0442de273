#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace quenlark::platform::media::testing {

// The bytes this process has read so far through its read calls, files and pipes alike (rchar
// of /proc/self/io); -1 where the system does not tell.
inline std::int64_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::int64_t value = 0;
    while (io >> field >> value) {
        if (field == "rchar:")
            return value;
    }
    return -1;
}

} // namespace quenlark::platform::media::testing
