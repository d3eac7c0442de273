#pragma once

#include <filesystem>
#include <string>

namespace quenlark::foundation {

// The one place that says where the program keeps its per-user files: the settings file,
// the log and the crash-report database all live in the same folder, the user's
// application-data folder (~/.config on Linux) followed by "Quenlark" and the application
// name. Everything that reads or writes those files takes the folder as a parameter, so
// that tests can hand in a folder of their own.
std::filesystem::path defaultSettingsFolder(const std::string& applicationName = "Lumatrope");

// The settings file "<applicationName>.cfg" inside a settings folder.
std::filesystem::path settingsFileIn(const std::filesystem::path& settingsFolder,
                                     const std::string& applicationName = "Lumatrope");

// The log file "Log.txt" inside a settings folder.
std::filesystem::path logFileIn(const std::filesystem::path& settingsFolder);

// The crash-report database folder "sentry" inside a settings folder.
std::filesystem::path crashDatabaseIn(const std::filesystem::path& settingsFolder);

} // namespace quenlark::foundation
