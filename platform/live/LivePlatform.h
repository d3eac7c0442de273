#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quenlark::platform::live {

// A running Live: its process id and the path of its program file as Live itself names it
// (under Wine a Windows path such as "C:\ProgramData\...\Ableton Live 11 Suite.exe").
struct LiveProcess {
    int processId = 0;
    std::string executablePath;
};

// What this program needs to know of the system that runs Live. The process-wide instance
// can be replaced, so that tests run against a made-up Live.
class LivePlatform {
  public:
    virtual ~LivePlatform() = default;

    // The first running process, in the order the system lists them, whose program name
    // contains "Ableton Live".
    virtual std::optional<LiveProcess> findLive() const = 0;

    // The ProductVersion text of the program file's version resource, if it can be read.
    virtual std::optional<std::string> readProductVersion(const LiveProcess& live) const = 0;

    // Live's roaming application-data folder, as a path of this system.
    virtual std::filesystem::path getRoamingDirectory(const LiveProcess& live) const = 0;

    // A path as Live names it, as a path of this system; empty when it names no place here.
    virtual std::filesystem::path toLocalPath(const LiveProcess& live, const std::string& livePath) const = 0;
};

// The process-wide instance: the system's own unless replaced.
std::shared_ptr<LivePlatform> getLivePlatform();

// Replaces the process-wide instance and returns the one it replaces; an empty pointer
// restores the system's own.
std::shared_ptr<LivePlatform> setLivePlatform(std::shared_ptr<LivePlatform> platform);

} // namespace quenlark::platform::live
