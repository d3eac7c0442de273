#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::platform::live {

// The processes listed in a /proc folder (the system's, or a made-up one in tests).
class ProcessTable {
  public:
    explicit ProcessTable(std::filesystem::path procRoot = "/proc");

    // The numeric entries, in ascending order.
    std::vector<int> listProcessIds() const;

    // The first argument of the command line; empty for kernel threads, zombies and
    // processes that cannot be read.
    std::string readProgramArgument(int processId) const;

    // The short name the kernel keeps for the process, without its line end.
    std::string readShortName(int processId) const;

    // The value of one variable of the process's environment, if it is set and readable.
    std::optional<std::string> readEnvironmentVariable(int processId, const std::string& name) const;

    // The name of the user that owns the process; empty when unknown.
    std::string readOwnerName(int processId) const;

  private:
    std::filesystem::path processFolder(int processId) const;

    std::filesystem::path root;
};

} // namespace quenlark::platform::live
