#pragma once

#include "platform/live/LivePlatform.h"
#include "platform/live/ProcessTable.h"

namespace quenlark::platform::live {

// Live as it runs on Linux: a Windows program under Wine. Its process is found by the
// program path of its command line, its files through its Wine prefix (the process's
// WINEPREFIX, else "~/.wine").
class WineLivePlatform : public LivePlatform {
  public:
    // The system's processes and the home folder of this program's user.
    WineLivePlatform();
    // A made-up process folder and home folder, for tests.
    WineLivePlatform(std::filesystem::path procRoot, std::filesystem::path homeDirectory);

    std::optional<LiveProcess> findLive() const override;
    std::optional<std::string> readProductVersion(const LiveProcess& live) const override;
    std::filesystem::path getRoamingDirectory(const LiveProcess& live) const override;
    std::filesystem::path toLocalPath(const LiveProcess& live, const std::string& livePath) const override;

    // The Wine prefix the process runs in.
    std::filesystem::path getPrefix(int processId) const;

  private:
    ProcessTable processes;
    std::filesystem::path home;
};

// The file name at the end of a program path, whether its folders are separated by "\" or "/".
std::string getProgramFileName(const std::string& programPath);

} // namespace quenlark::platform::live
