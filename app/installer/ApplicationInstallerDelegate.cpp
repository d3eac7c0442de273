/*
 * Performs the installer's file copies and opens Live's demo set. Each copy goes from the
 * application's resources folder into a "Lumatrope" folder of the given User Library, through
 * copyFolderTree with its own failure text. Opening the demo set finds the running Live and builds
 * the set's path from Live's demo folder, version and edition. It then hands that path to the
 * opener given at construction. Any std::exception on that way ends in the given warning box
 * instead of leaving openDemoProject.
 */
#include "app/installer/ApplicationInstallerDelegate.h"

#include "app/installer/DemoSetName.h"
#include "foundation/files/ResourceProvider.h"
#include "foundation/livesetup/ContentInstallation.h"
#include "foundation/livesetup/RunningLive.h"
#include "foundation/livesetup/UserLibrary.h"
#include "platform/desktop/DocumentOpening.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <system_error>

namespace quenlark::lumatrope {

namespace {

const std::filesystem::path productFolder = "Lumatrope";

void showAsyncWarning(const std::string& title, const std::string& text) {
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                           juce::String::fromUTF8(title.c_str()),
                                           juce::String::fromUTF8(text.c_str()));
}

// Each failure throws rather than returning a path, so openDemoProject's catch turns it into a
// warning; getDemoSetFileName also throws for Live older than 11.0.0.
std::filesystem::path findDemoSet() {
    const auto app = foundation::findRunningLiveApp();
    if (app == nullptr)
        throw std::runtime_error("Please launch Ableton Live to open the Demo Set");
    const auto demoSet =
        foundation::getDemoProjectDirectory(*app) /
        getDemoSetFileName(foundation::getLiveProductVersion(*app), foundation::getLiveEdition(*app));
    // With the error_code overload an unreadable path does not throw; is_regular_file then returns
    // false and counts as the file missing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(demoSet, error))
        throw std::runtime_error("Demo Set file does not exist!");
    return demoSet;
}

} // namespace

ApplicationInstallerDelegate::ApplicationInstallerDelegate()
    : ApplicationInstallerDelegate(platform::desktop::openDocument, showAsyncWarning) {}

ApplicationInstallerDelegate::ApplicationInstallerDelegate(DocumentOpener opener, WarningBox warningBox)
    : openDocument(std::move(opener)), showWarning(std::move(warningBox)) {}

void ApplicationInstallerDelegate::openDemoProject() {
    try {
        const auto demoSet = findDemoSet();
        if (!openDocument(demoSet))
            throw std::runtime_error("Could not start xdg-open for " + demoSet.string());
    } catch (const std::exception& error) {
        showWarning("Couldn't open Demo Set", error.what());
    }
}

void ApplicationInstallerDelegate::installISFShaders(const std::filesystem::path& userLibrary) {
    const auto shaders = userLibrary / productFolder / "ISF Shaders";
    foundation::copyFolderTree(foundation::getResourcesDirectory() / "ISF Shaders", shaders / "Factory",
                               "Failed to install the ISF Shaders");
    std::error_code error;
    // create_directories returns false both on error and when the folder already exists, so this
    // check keeps an existing "User" folder, and all it holds, from being reported as a failure.
    if (std::filesystem::is_directory(shaders / "User", error))
        return;
    if (!std::filesystem::create_directories(shaders / "User", error))
        throw std::runtime_error("Could not create ISF Shaders User Directory");
}

void ApplicationInstallerDelegate::installPluginSDK(const std::filesystem::path& userLibrary) {
    foundation::copyFolderTree(foundation::getResourcesDirectory() / "Plugin SDK",
                               userLibrary / productFolder / "Plugin SDK",
                               "Failed to install the Plugin SDK");
}

void ApplicationInstallerDelegate::installVideoSamples(const std::filesystem::path& userLibrary) {
    foundation::copyFolderTree(foundation::getResourcesDirectory() / "Video Samples",
                               userLibrary / productFolder / "Video Samples",
                               "Failed to install Video Samples");
}

} // namespace quenlark::lumatrope
