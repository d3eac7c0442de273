/*
 * Locates Live's User Library by parsing Library.cfg in Live's preferences folder, then maps that
 * location to a path on this system through the platform layer. Every directory getter repeats the
 * whole lookup, reading the file and checking that the folder exists, so each call can throw and
 * nothing is cached. Missing XML elements throw SpecificInstallationException with a message meant
 * for the user. Missing files and folders throw std::runtime_error naming the path.
 */
#include "foundation/livesetup/UserLibrary.h"

#include "foundation/livesetup/BundledContent.h"
#include "foundation/livesetup/RunningLive.h"
#include "foundation/util/PathConversion.h"
#include "foundation/util/Versions.h"
#include "platform/live/LivePlatform.h"

#include <system_error>

namespace quenlark::foundation {

namespace {

// This text is shown to the user unchanged, so every missing element leads to the same advice
// rather than to the element's name.
const char* const userLibraryProblem = "It looks like there may be something wrong with Live's User "
                                       "Library.\n\nPlease check if the User Library is "
                                       "installed and is found by Live. If the problem persists after "
                                       "checking and restarting, please contact support.";

const juce::XmlElement& requireChild(const juce::XmlElement* parent, const char* name) {
    // A null parent comes from a document that failed to parse, so a parse failure and a missing
    // element end in the same exception.
    const auto* child = parent != nullptr ? parent->getChildByName(name) : nullptr;
    if (child == nullptr)
        throw SpecificInstallationException(userLibraryProblem);
    return *child;
}

juce::String requireValue(const juce::XmlElement& project, const char* name) {
    const auto& element = requireChild(&project, name);
    // An element without a Value attribute counts as missing; an empty Value is accepted.
    if (!element.hasAttribute("Value"))
        throw SpecificInstallationException(userLibraryProblem);
    return element.getStringAttribute("Value");
}

// The folder and name joined the way the folder is written: with "\" in a Windows path.
std::string joinLivePath(const juce::String& folder, const juce::String& name) {
    // The separator is taken from the folder text itself, because it is the path as Live names it.
    // Example: "C:\Music" with "User Library" gives "C:\Music\User Library".
    const auto separator = folder.containsChar('\\') ? "\\" : "/";
    // An empty folder, or one already ending in a separator, is joined directly: "/Music/" gives
    // "/Music/User Library".
    if (folder.isEmpty() || folder.endsWithChar('\\') || folder.endsWithChar('/'))
        return (folder + name).toStdString();
    return (folder + separator + name).toStdString();
}

// Both forms of the same folder: livePath is handed back to Live, and localPath is used for file
// access here.
struct UserLibraryPlace {
    std::string livePath;
    std::filesystem::path localPath;
};

UserLibraryPlace findUserLibrary(const LiveApp& app) {
    const auto configFile = getLibraryConfigFile(app);
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing instead of throwing a
    // filesystem error.
    if (!std::filesystem::is_regular_file(configFile, error))
        throw std::runtime_error("Library file does not exist at " + configFile.string());
    UserLibraryPlace place;
    place.livePath = readUserLibraryLocation(configFile);
    // The mapping can return an empty path, which the next check treats as a missing library.
    place.localPath = platform::live::getLivePlatform()->toLocalPath(toLiveProcess(app), place.livePath);
    if (place.localPath.empty() || !std::filesystem::is_directory(place.localPath, error))
        throw std::runtime_error("User Library does not exist at " +
                                 (place.localPath.empty() ? place.livePath : place.localPath.string()));
    return place;
}

} // namespace

std::string readUserLibraryLocation(const std::filesystem::path& libraryConfigFile) {
    const auto document = juce::XmlDocument::parse(juce::File(toJuceString(libraryConfigFile)));
    // The innermost lookup runs first, so ContentLibrary is checked before UserLibrary and then
    // LibraryProject.
    const auto& project = requireChild(
        &requireChild(&requireChild(document.get(), "ContentLibrary"), "UserLibrary"), "LibraryProject");
    return joinLivePath(requireValue(project, "ProjectPath"), requireValue(project, "ProjectName"));
}

std::filesystem::path getUserLibraryDirectory(const LiveApp& app) {
    return findUserLibrary(app).localPath;
}

std::string getUserLibraryLocationForLive(const LiveApp& app) {
    return findUserLibrary(app).livePath;
}

std::filesystem::path getRemoteScriptsDirectory(const LiveApp& app) {
    // The version is checked before the User Library lookup, so an old Live gets this message even
    // when its library is fine.
    if (!isVersionAtLeast("10.1.13", getLiveProductVersion(app)))
        throw SpecificInstallationException(
            "Your Ableton Live version is too old.\n\nPlease update to Live 10.1.13 or higher");
    return getUserLibraryDirectory(app) / "Remote Scripts";
}

std::filesystem::path getControlSurfaceDirectory(const LiveApp& app) {
    // This path inherits the version check, so the control-surface folder cannot be resolved for
    // Live older than 10.1.13.
    return getRemoteScriptsDirectory(app) / "Quenlark";
}

std::filesystem::path getDemoProjectDirectory(const LiveApp& app) {
    // The folder name follows whatever version setInstalledContentVersion has set at the time of
    // this call.
    return getUserLibraryDirectory(app) / getInstalledDemoProjectFolder();
}

std::filesystem::path getPluginsDirectory(const LiveApp& app) {
    return getUserLibraryDirectory(app) / getInstalledDevicesFolder();
}

} // namespace quenlark::foundation
