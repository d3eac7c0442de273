#pragma once

#include "foundation/livesetup/LiveApp.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quenlark::platform::live {
struct LiveProcess;
}

namespace quenlark::foundation {

// The first running Live, or an empty pointer when none runs.
std::shared_ptr<LiveApp> findRunningLiveApp();

// The product version of Live's program file; "NaN" when it cannot be read.
std::string getLiveProductVersion(const LiveApp& app);

// The last word of the program file's name without its extension ("Suite" for
// "Ableton Live 11 Suite.exe").
std::string getLiveEdition(const LiveApp& app);

// Live's preferences folder for its version: <roaming>/Ableton/Live <version>/Preferences.
std::filesystem::path getLivePreferencesDirectory(const LiveApp& app);
std::filesystem::path getLibraryConfigFile(const LiveApp& app);
std::filesystem::path getLivePreferencesFile(const LiveApp& app);

// The process as the platform layer knows it.
platform::live::LiveProcess toLiveProcess(const LiveApp& app);

} // namespace quenlark::foundation
