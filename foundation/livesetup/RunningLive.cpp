/*
 * Wraps the platform layer's view of a running Live process in a LiveApp and derives version,
 * edition and preference paths from it. Each query turns the LiveApp back into a platform
 * LiveProcess with toLiveProcess, so the platform is asked again every time and nothing is cached.
 * The preference paths therefore depend on the product version read at the moment of the call.
 */
#include "foundation/livesetup/RunningLive.h"

#include "platform/live/LivePlatform.h"
#include "platform/live/WineLivePlatform.h"

namespace quenlark::foundation {

std::shared_ptr<LiveApp> findRunningLiveApp() {
    const auto live = platform::live::getLivePlatform()->findLive();
    // When no Live is running, the result is an empty shared pointer, which callers test before
    // use.
    if (!live)
        return {};
    // The platform's UTF-8 path is converted into the juce string used by the rest of the set-up.
    return std::make_shared<LiveApp>(
        LiveApp{live->processId, juce::String::fromUTF8(live->executablePath.c_str())});
}

platform::live::LiveProcess toLiveProcess(const LiveApp& app) {
    return {app.processId, app.executablePath.toStdString()};
}

std::string getLiveProductVersion(const LiveApp& app) {
    // The "NaN" fallback is passed on into getLivePreferencesDirectory, which then gives ".../Live
    // NaN/Preferences".
    return platform::live::getLivePlatform()->readProductVersion(toLiveProcess(app)).value_or("NaN");
}

std::string getLiveEdition(const LiveApp& app) {
    const auto fileName = juce::String(platform::live::getProgramFileName(app.executablePath.toStdString()));
    // The extension is cut at the last dot before the last space is looked for, so "Live 12
    // Intro.app" becomes "Live 12 Intro" and then "Intro".
    const auto withoutExtension =
        fileName.containsChar('.') ? fileName.upToLastOccurrenceOf(".", false, false) : fileName;
    return withoutExtension.fromLastOccurrenceOf(" ", false, false).toStdString();
}

std::filesystem::path getLivePreferencesDirectory(const LiveApp& app) {
    // Example: version "11.3.4" gives <roaming>/Ableton/Live 11.3.4/Preferences.
    return platform::live::getLivePlatform()->getRoamingDirectory(toLiveProcess(app)) / "Ableton" /
           ("Live " + getLiveProductVersion(app)) / "Preferences";
}

std::filesystem::path getLibraryConfigFile(const LiveApp& app) {
    return getLivePreferencesDirectory(app) / "Library.cfg";
}

std::filesystem::path getLivePreferencesFile(const LiveApp& app) {
    return getLivePreferencesDirectory(app) / "Preferences.cfg";
}

} // namespace quenlark::foundation
