/*
 * The installer's pages, each of which tells the window through isNeeded whether it should be
 * shown when the window moves on. Action pages run one installation step, and waiting pages poll
 * once a second on their own timer and call showNext when their condition holds. InstallerState
 * links the pages: the control surface install sets restartNeeded for the restart page, and the
 * demo question sets openDemoSet for the page that opens the set. Steps that touch Live go through
 * the window's runGuarded, so any exception is reported and ends the pass.
 */
#include "app/installer/InstallerPages.h"

#include "app/installer/InstallerWindow.h"
#include "foundation/livesetup/ContentInstallation.h"
#include "foundation/livesetup/RunningLive.h"
#include "foundation/livesetup/SetupChecks.h"
#include "foundation/livesetup/UserLibrary.h"

namespace quenlark::lumatrope {

namespace {

// Milliseconds between the checks of the waiting pages.
constexpr int pollInterval = 1000;
// Milliseconds taken by the title's fade-in on the welcome page.
constexpr int titleFadeIn = 2200;

bool liveRuns() {
    return foundation::findRunningLiveApp() != nullptr;
}

// Whether Live runs and `test` holds for it; a failure ends the pass and gives false.
bool guardedWhileLiveRuns(foundation::InstallerComponent& page,
                          const std::function<bool(const foundation::LiveApp&)>& test) {
    // Stays false when Live is not found or when the step throws before the assignment completes.
    bool result = false;
    page.getWindow()->runGuarded([&] {
        // Live is looked up inside the guard, so an exception from the lookup also ends the pass.
        const auto app = foundation::findRunningLiveApp();
        result = app != nullptr && test(*app);
    });
    return result;
}

// Runs `action` for the running Live; a failure ends the pass.
void guardedForLive(foundation::InstallerComponent& page,
                    const std::function<void(const foundation::LiveApp&)>& action) {
    page.getWindow()->runGuarded([&] {
        // If Live has quit since the page was chosen, nothing runs and no error is raised.
        if (const auto app = foundation::findRunningLiveApp())
            action(*app);
    });
}

} // namespace

WelcomeComponent::WelcomeComponent(const juce::String& titleText)
    : InstallerIconComponent(titleText,
                             "We will make sure that our Control Surface and devices are installed properly.",
                             "Continue") {
    // Continue moves on to the first needed page after this one.
    button.onClick = [this] { getWindow()->showNext(); };
}

void WelcomeComponent::pageShown() {
    // The fade runs again on every visit to this page.
    juce::Desktop::getInstance().getAnimator().fadeIn(&title, titleFadeIn);
}

LaunchComponent::LaunchComponent() : InstallerTextComponent("Please launch Ableton Live") {}

bool LaunchComponent::isNeeded() {
    // Shown only if Live is not running when the window looks for the next page.
    return !liveRuns();
}

void LaunchComponent::pageShown() {
    // Polling starts only when the page is shown, and the window's stop ends it through
    // stopWaiting.
    startTimer(pollInterval);
}

void LaunchComponent::stopWaiting() {
    stopTimer();
}

void LaunchComponent::timerCallback() {
    if (!liveRuns())
        return;
    // Stopped before moving on, so a later tick cannot call showNext a second time.
    stopTimer();
    getWindow()->showNext();
}

InstallControlSurfaceComponent::InstallControlSurfaceComponent(InstallerState& installerState)
    : InstallerActionComponent("Installing Control Surface"), state(installerState) {}

bool InstallControlSurfaceComponent::isNeeded() {
    // Needed only while Live runs with an outdated control surface; a failed check ends the pass,
    // and findNextPage then gives -1.
    return guardedWhileLiveRuns(*this,
                                [](const auto& app) { return !foundation::isControlSurfaceUpToDate(app); });
}

void InstallControlSurfaceComponent::performAction() {
    guardedForLive(*this, [this](const auto& app) {
        foundation::installControlSurface(app);
        // Set only after the install returned without throwing, and never cleared in this code, so
        // RestartComponent asks for a restart.
        state.restartNeeded = true;
    });
}

RestartComponent::RestartComponent(InstallerState& installerState)
    : InstallerTextComponent("Please restart Ableton Live"), state(installerState) {}

bool RestartComponent::isNeeded() {
    return state.restartNeeded;
}

void RestartComponent::pageShown() {
    // Reset on every visit, so a quit seen on an earlier visit does not count.
    liveHasQuit = false;
    startTimer(pollInterval);
}

void RestartComponent::stopWaiting() {
    stopTimer();
}

// Two phases: wait for Live to quit, then wait for it to run again. For example, with ticks
// running, running, gone, gone, running, the third tick sets liveHasQuit and the fifth moves on.
void RestartComponent::timerCallback() {
    if (!liveHasQuit) {
        liveHasQuit = !liveRuns();
        return;
    }
    if (!liveRuns())
        return;
    stopTimer();
    getWindow()->showNext();
}

ConnectComponent::ConnectComponent(std::filesystem::path videoFile,
                                   std::function<bool()> controlSurfaceIsAlive)
    : InstallerVideoComponent(
          "In Live's Settings, under 'Link, Tempo & MIDI', select the\n'Quenlark' Control Surface.",
          std::move(videoFile)),
      isControlSurfaceAlive(std::move(controlSurfaceIsAlive)) {}

bool ConnectComponent::isNeeded() {
    const auto app = foundation::findRunningLiveApp();
    // Needed when Live runs and the control surface is not selected in its settings.
    return app != nullptr && !foundation::isControlSurfaceSelected(*app);
}

void ConnectComponent::pageShown() {
    // The base class starts the video before polling begins.
    InstallerVideoComponent::pageShown();
    startTimer(pollInterval);
}

void ConnectComponent::stopWaiting() {
    stopTimer();
    InstallerVideoComponent::stopWaiting();
}

void ConnectComponent::timerCallback() {
    // The check supplied by the owner decides; the page moves on at the first tick where it gives
    // true.
    if (!isControlSurfaceAlive())
        return;
    // Stops the timer and, through the base class, the video.
    stopWaiting();
    getWindow()->showNext();
}

InstallPluginsComponent::InstallPluginsComponent() : InstallerActionComponent("Installing Devices") {}

bool InstallPluginsComponent::isNeeded() {
    return guardedWhileLiveRuns(*this, [](const auto& app) { return !foundation::arePluginsUpToDate(app); });
}

void InstallPluginsComponent::performAction() {
    guardedForLive(*this, [](const auto& app) { foundation::installPlugins(app); });
}

InstallUserLibraryContentComponent::InstallUserLibraryContentComponent(const juce::String& titleText,
                                                                       InstallerDelegate& installerDelegate,
                                                                       Copy copyToUserLibrary)
    : InstallerActionComponent(titleText), delegate(installerDelegate), copy(copyToUserLibrary) {}

bool InstallUserLibraryContentComponent::isNeeded() {
    // Always needed while Live runs, so the copy happens on every pass; without Live the page is
    // skipped.
    return guardedWhileLiveRuns(*this, [](const auto&) { return true; });
}

void InstallUserLibraryContentComponent::performAction() {
    // The member pointer picks which of the delegate's copies runs, given Live's User Library
    // directory.
    guardedForLive(*this,
                   [this](const auto& app) { (delegate.*copy)(foundation::getUserLibraryDirectory(app)); });
}

InstallDemoProjectComponent::InstallDemoProjectComponent()
    : InstallerActionComponent("Installing Demo Project") {}

bool InstallDemoProjectComponent::isNeeded() {
    return guardedWhileLiveRuns(*this, [](const auto&) { return true; });
}

void InstallDemoProjectComponent::performAction() {
    guardedForLive(*this, [](const auto& app) { foundation::installDemoProject(app); });
}

DemoProjectComponent::DemoProjectComponent(InstallerState& installerState, const juce::Image& projectIcon)
    : InstallerYesNoComponent(
          "Installation Complete",
          "Lumatrope devices and files are available in the User Library\n(see Browser Sidebar > "
          "Places > User Library > Lumatrope)",
          projectIcon, "Get started with our Demo Set?"),
      state(installerState) {}

void DemoProjectComponent::answer(bool yes) {
    // Stored before the base class handles the answer, so OpenDemoProjectComponent::isNeeded
    // already sees it if that call moves on.
    state.openDemoSet = yes;
    InstallerYesNoComponent::answer(yes);
}

OpenDemoProjectComponent::OpenDemoProjectComponent(InstallerState& installerState,
                                                   InstallerDelegate& installerDelegate)
    : InstallerActionComponent("Opening Demo Set..."), state(installerState), delegate(installerDelegate) {}

bool OpenDemoProjectComponent::isNeeded() {
    // Depends only on the stored answer, and needsLive is false, so the page works without Live.
    return state.openDemoSet;
}

void OpenDemoProjectComponent::performAction() {
    delegate.openDemoProject();
}

} // namespace quenlark::lumatrope
