#pragma once

#include <string>

namespace quenlark::foundation {

// The program's name and version as the About window, the update check and the crash
// reports show them.
struct ApplicationInfo {
    std::string name;
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;

    bool operator==(const ApplicationInfo&) const = default;
};

} // namespace quenlark::foundation
