/*
 * Reports the running program's path and the settings name.
 */
#include "foundation/util/Program.h"

#include <system_error>

namespace quenlark::foundation {

std::filesystem::path getExecutablePath() {
    std::error_code error;
    // The error_code overload does not throw; any failure, such as a missing /proc, yields an
    // empty path.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::string getPreferencesName() {
    return "Settings";
}

} // namespace quenlark::foundation
