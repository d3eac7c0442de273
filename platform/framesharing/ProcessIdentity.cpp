#include "platform/framesharing/ProcessIdentity.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace quenlark::platform::framesharing {

namespace {

struct ProcessStatus {
    char state = '?';
    std::uint64_t startTime = 0;
};

// Reads /proc/<pid>/stat: the state follows the command name in parentheses, the start
// time is the 22nd field.
bool readStatus(pid_t pid, ProcessStatus& status) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    fields >> status.state;
    // Fields 4 to 21 come between the state and the start time.
    for (int i = 4; i <= 21 && fields >> field; ++i) {
    }
    return static_cast<bool>(fields >> status.startTime);
}

} // namespace

std::uint64_t processStartTime(pid_t pid) {
    ProcessStatus status;
    return readStatus(pid, status) ? status.startTime : 0;
}

bool isProcessAlive(pid_t pid, std::uint64_t startTime) {
    if (pid <= 0)
        return false;
    ProcessStatus status;
    if (!readStatus(pid, status))
        return false;
    return status.state != 'Z' && status.state != 'X' && status.startTime == startTime;
}

} // namespace quenlark::platform::framesharing
