/*
 * Builds the installer's pages and runs the start-up watch for Live. A one-second timer starts a
 * background search, and its finding comes back through liveSearched. That call ends the watch
 * once a Live appears and, if that Live needs setting up, shows the pages from the first. Failures
 * are worded by describeInstallationFailure and shown in an asynchronous warning box, as is the
 * quit confirmation.
 */
#include "app/installer/Installer.h"

#include "foundation/files/ResourceProvider.h"
#include "foundation/util/PathConversion.h"

namespace quenlark::lumatrope {

namespace {

juce::Image loadImage(const std::filesystem::path& file) {
    return juce::ImageFileFormat::loadFrom(juce::File(foundation::toJuceString(file)));
}

} // namespace

// Example: a SpecificInstallationException reading "Live is not installed" shows as it is; a
// std::runtime_error "Permission denied" shows after the restart request and a blank line.
std::string describeInstallationFailure(const std::exception& error) {
    if (dynamic_cast<const foundation::SpecificInstallationException*>(&error) != nullptr)
        return error.what();
    return std::string(
               "Please restart Lumatrope and Ableton Live and try again. If the problem persists, please get "
               "in touch.\n\n") +
           error.what();
}

Installer::Installer(InstallerDelegate& delegate, InstallerSettings installerSettings)
    : settings(std::move(installerSettings)) {
    const auto resources = foundation::getResourcesDirectory();
    addPage(std::make_shared<WelcomeComponent>(settings.welcomeTitle));
    addPage(std::make_shared<LaunchComponent>());
    addPage(std::make_shared<InstallControlSurfaceComponent>(state));
    addPage(std::make_shared<RestartComponent>(state));
    addPage(std::make_shared<ConnectComponent>(resources / "ControlSurfaceInstallVideo.wmv",
                                               settings.isControlSurfaceAlive));
    addPage(std::make_shared<InstallPluginsComponent>());
    addPage(std::make_shared<InstallUserLibraryContentComponent>("Installing ISF Shaders", delegate,
                                                                 &InstallerDelegate::installISFShaders));
    addPage(std::make_shared<InstallUserLibraryContentComponent>("Installing Plugin SDK", delegate,
                                                                 &InstallerDelegate::installPluginSDK));
    addPage(std::make_shared<InstallUserLibraryContentComponent>("Installing Video Samples", delegate,
                                                                 &InstallerDelegate::installVideoSamples));
    addPage(std::make_shared<InstallDemoProjectComponent>());
    addPage(std::make_shared<DemoProjectComponent>(state, loadImage(resources / "project_icon.png")));
    addPage(std::make_shared<OpenDemoProjectComponent>(state, delegate));
    // The timer starts last, after every page is added; the first search begins a second after
    // construction.
    startTimer(watchInterval);
}

Installer::~Installer() {
    stopTimer();
}

void Installer::timerCallback() {
    // A tick that comes while a search is under way, or before its finding is handed over, starts
    // nothing, so slow searches are skipped rather than queued.
    liveSearch.start();
}

// A finding that comes after the watch was stopped (Live is on another computer) is left.
void Installer::liveSearched(const LiveFinding& finding) {
    if (!isTimerRunning())
        return;
    // The watch stops and liveFound is set before any error is rethrown: a search that found Live
    // but failed its set-up check still ends the watch.
    runGuarded([&] {
        if (finding.app != nullptr) {
            stopTimer();
            liveFound = true;
        }
        if (finding.error)
            std::rethrow_exception(finding.error);
        if (finding.setupNeeded)
            showFrom(0);
    });
}

void Installer::setWatchingForLocalLive(bool watch) {
    if (!watch || liveFound)
        stopTimer();
    else if (!isTimerRunning())
        startTimer(watchInterval);
}

void Installer::handleFailure(const std::exception& error) {
    showWarning("Installation failed...", juce::String::fromUTF8(describeInstallationFailure(error).c_str()));
}

void Installer::confirmQuit(std::function<void(bool)> answer) {
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::WarningIcon)
                             .withTitle("Are you sure you want to quit?")
                             .withMessage("Installation is not yet finished. If you quit now, " +
                                          settings.applicationName + " may not run as expected.")
                             .withButton("OK")
                             .withButton("Cancel")
                             .withAssociatedComponent(this);
    // Only a result of 1, from the first button "OK", answers yes; Cancel answers no.
    juce::AlertWindow::showAsync(options, [answer = std::move(answer)](int result) { answer(result == 1); });
}

void Installer::showWarning(const juce::String& title, const juce::String& text) {
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, text, {}, this);
}

} // namespace quenlark::lumatrope
