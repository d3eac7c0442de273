/*
 * Builds the paths of the per-user files by joining fixed names onto a settings folder; only
 * defaultSettingsFolder asks the system, for the user's application-data directory.
 */
#include "foundation/settings/SettingsFolder.h"

#include "foundation/util/PathConversion.h"

#include <juce_core/juce_core.h>

namespace quenlark::foundation {

std::filesystem::path defaultSettingsFolder(const std::string& applicationName) {
    const auto applicationData = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    // The JUCE path is converted to a filesystem path, then "Quenlark" and the application name
    // are appended as two separate parts.
    return toPath(applicationData.getFullPathName()) / "Quenlark" / applicationName;
}

std::filesystem::path settingsFileIn(const std::filesystem::path& settingsFolder,
                                     const std::string& applicationName) {
    return settingsFolder / (applicationName + ".cfg");
}

std::filesystem::path logFileIn(const std::filesystem::path& settingsFolder) {
    return settingsFolder / "Log.txt";
}

std::filesystem::path crashDatabaseIn(const std::filesystem::path& settingsFolder) {
    return settingsFolder / "sentry";
}

} // namespace quenlark::foundation
