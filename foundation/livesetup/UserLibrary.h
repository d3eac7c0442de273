#pragma once

#include "foundation/livesetup/LiveApp.h"

#include <filesystem>
#include <string>

namespace quenlark::foundation {

// The User Library folder named in Live's "Library.cfg", as Live names it (under Wine a
// Windows path). Throws SpecificInstallationException when the file cannot be parsed or lacks
// ContentLibrary/UserLibrary/LibraryProject with its ProjectPath and ProjectName.
std::string readUserLibraryLocation(const std::filesystem::path& libraryConfigFile);

// The User Library folder as a path of this system; it must exist. Throws std::runtime_error
// "Library file does not exist at <path>" or "User Library does not exist at <path>".
std::filesystem::path getUserLibraryDirectory(const LiveApp& app);

// The same folder as Live names it: the text to hand to Live's devices. Same checks.
std::string getUserLibraryLocationForLive(const LiveApp& app);

// User Library / "Remote Scripts"; throws SpecificInstallationException for Live older than
// 10.1.13.
std::filesystem::path getRemoteScriptsDirectory(const LiveApp& app);
std::filesystem::path getControlSurfaceDirectory(const LiveApp& app);
std::filesystem::path getDemoProjectDirectory(const LiveApp& app);
std::filesystem::path getPluginsDirectory(const LiveApp& app);

} // namespace quenlark::foundation
