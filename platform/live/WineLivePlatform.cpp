/*
 * Implements LivePlatform for Live running under Wine. It finds Live among the processes listed by
 * ProcessTable, and maps Live's Windows paths into the process's Wine prefix through WinePaths. It
 * reads the version from the mapped program file. All lookups key on the process id, and the
 * prefix is worked out again on each call from the process's environment.
 */
#include "platform/live/WineLivePlatform.h"

#include "platform/live/ProgramVersionResource.h"
#include "platform/live/WinePaths.h"

#include <cstdlib>

namespace quenlark::platform::live {

namespace {

const std::string liveProgramName = "Ableton Live";

std::filesystem::path homeOfThisUser() {
    const char* home = std::getenv("HOME");
    // When HOME is unset, the home is empty, and the fallback prefix becomes the relative path
    // ".wine".
    return home != nullptr ? home : "";
}

} // namespace

std::string getProgramFileName(const std::string& programPath) {
    // The last "\" or "/" ends the folders: "C:\Apps\Live.exe" gives "Live.exe", and a path with
    // neither separator is returned whole.
    const auto separator = programPath.find_last_of("\\/");
    return separator == std::string::npos ? programPath : programPath.substr(separator + 1);
}

WineLivePlatform::WineLivePlatform() : WineLivePlatform("/proc", homeOfThisUser()) {}

WineLivePlatform::WineLivePlatform(std::filesystem::path procRoot, std::filesystem::path homeDirectory)
    : processes(std::move(procRoot)), home(std::move(homeDirectory)) {}

std::optional<LiveProcess> WineLivePlatform::findLive() const {
    for (const int id : processes.listProcessIds()) {
        const auto program = processes.readProgramArgument(id);
        // Kernel threads and processes that cannot be read have no first argument and are skipped.
        if (program.empty())
            continue;
        // Either the file name of the first argument or the kernel's short name may carry the
        // name, so both are tried; the process's path is the first argument.
        if (getProgramFileName(program).find(liveProgramName) != std::string::npos ||
            processes.readShortName(id).find(liveProgramName) != std::string::npos)
            return LiveProcess{id, program};
    }
    return std::nullopt;
}

std::optional<std::string> WineLivePlatform::readProductVersion(const LiveProcess& live) const {
    // A program path that names no local place maps to empty, and no file is read.
    const auto program = toLocalPath(live, live.executablePath);
    if (program.empty())
        return std::nullopt;
    return live::readProductVersion(program);
}

std::filesystem::path WineLivePlatform::getRoamingDirectory(const LiveProcess& live) const {
    // USER from Live's own environment names its Wine user folder; when it is missing or empty,
    // the owner of the process is used.
    auto user = processes.readEnvironmentVariable(live.processId, "USER").value_or("");
    if (user.empty())
        user = processes.readOwnerName(live.processId);
    return live::getRoamingDirectory(getPrefix(live.processId), user);
}

std::filesystem::path WineLivePlatform::toLocalPath(const LiveProcess& live,
                                                    const std::string& livePath) const {
    return mapWindowsPath(getPrefix(live.processId), livePath);
}

std::filesystem::path WineLivePlatform::getPrefix(int processId) const {
    const auto prefix = processes.readEnvironmentVariable(processId, "WINEPREFIX");
    // An empty WINEPREFIX counts as unset, so the default prefix under home is used.
    if (prefix && !prefix->empty())
        return *prefix;
    return home / ".wine";
}

} // namespace quenlark::platform::live
