/*
 * Drives the installer page by page against a fake Live setup, firing its timers by hand instead
 * of waiting. It covers the start-up watch that decides whether to open, Continue on the welcome
 * page jumping to the first needed page, and action pages that advance on a scheduled move. It
 * also covers pages that wait on Live or a heartbeat, failures, the close box and window dragging.
 * TestInstaller records warnings and quit questions instead of showing boxes, and the fixture's
 * helpers run the message loop so posted work is done before each check.
 */
#include "app/installer/ApplicationInstallerDelegate.h"
#include "app/installer/Installer.h"
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"
#include "tests/foundation/support/MessageLoop.h"
#include "ui/windows/DesktopAtoms.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

using foundation::testing::FakeLiveSetup;
using foundation::testing::readFile;
using foundation::testing::writeFile;

// Page indices in the installer's page order, compared with getCurrentIndex(), where -1 means no
// page is shown.
enum Page {
    welcome,
    launch,
    installControlSurface,
    restart,
    connect,
    installDevices,
    installShaders,
    installKit,
    installSamples,
    installDemo,
    demoQuestion,
    openDemo
};

// The installer with its boxes caught instead of shown.
class TestInstaller : public Installer {
  public:
    using Installer::Installer;

    std::vector<std::pair<juce::String, juce::String>> warnings;
    int quitQuestions = 0;
    // The answer confirmQuit hands back at once; tests change it between close attempts.
    bool quitAnswer = true;

  protected:
    void showWarning(const juce::String& title, const juce::String& text) override {
        warnings.emplace_back(title, text);
    }
    // Answers synchronously, so the installer's continuation runs inside closeButtonPressed before
    // that call returns.
    void confirmQuit(std::function<void(bool)> answer) override {
        ++quitQuestions;
        answer(quitAnswer);
    }
};

class InstallerFlow : public ::testing::Test {
  protected:
    // The installer is declared after the delegate and is built with it, so member order matters.
    // The heartbeat lambda reads the member on each call, so a test sets heartbeat to let the
    // connect page go on.
    InstallerFlow()
        : delegate(
              [this](const std::filesystem::path& file) { return openedDocuments.push_back(file), true; },
              [this](const std::string& title, const std::string& text) {
                  delegateWarnings.push_back(title + ": " + text);
              }),
          installer(delegate, InstallerSettings{"Lumatrope", "Lumatrope 2.1", [this] { return heartbeat; }}) {
    }

    static void SetUpTestSuite() { foundation::ensureDesktopAtoms(); }

    int current() const { return installer.getCurrentIndex(); }

    // One round of the start-up watch, as its timer runs it, until its finding is in.
    void watch() {
        installer.timerCallback();
        // The tick only starts the search for Live, and the finding comes back through the message
        // loop. So the loop runs until no search is under way.
        ASSERT_TRUE(loop.runUntil([this] { return !installer.isSearchingForLive(); }));
    }

    // Fires the current page's own timer once.
    void tickPage() {
        auto* timer = dynamic_cast<juce::Timer*>(installer.getCurrentPage());
        ASSERT_NE(timer, nullptr) << "page " << current() << " has no timer";
        timer->timerCallback();
    }

    // Fires the move an action page scheduled, as if 1300 ms had passed.
    void fireScheduledMove() { installer.getScheduledMove().timerCallback(); }

    void click(const juce::String& buttonText) {
        auto* page = installer.getCurrentPage();
        ASSERT_NE(page, nullptr);
        // Looks only at the page's direct children, by exact button text. It runs pending messages
        // after the click so that the click's effects are in before the caller checks.
        for (auto* child : page->getChildren()) {
            if (auto* button = dynamic_cast<juce::Button*>(child);
                button && button->getButtonText() == buttonText) {
                button->triggerClick();
                loop.runPending();
                return;
            }
        }
        FAIL() << "no button " << buttonText << " on page " << current();
    }

    // Fires scheduled moves while action pages show, and lists every page shown.
    std::vector<int> runActionPages() {
        std::vector<int> shown;
        // Stops once the shown page is not an action page or has no move scheduled, so a question
        // page or the end of the pass ends the run. The pages recorded are those shown after each
        // move, not the starting page.
        while (installer.getCurrentPage() != nullptr &&
               dynamic_cast<foundation::InstallerActionComponent*>(installer.getCurrentPage()) != nullptr &&
               installer.getScheduledMove().isTimerRunning()) {
            fireScheduledMove();
            shown.push_back(current());
        }
        return shown;
    }

    foundation::testing::MessageLoop loop;
    FakeLiveSetup setup;
    bool heartbeat = false;
    std::vector<std::filesystem::path> openedDocuments;
    std::vector<std::string> delegateWarnings;
    ApplicationInstallerDelegate delegate;
    TestInstaller installer;
};

TEST_F(InstallerFlow, NeverOpensWhenEverythingIsCurrent) {
    // With everything current, one watch round finds nothing to do: the timer stops and no page is
    // ever shown.
    setup.completeSetup();
    EXPECT_TRUE(installer.isTimerRunning());
    watch();
    EXPECT_FALSE(installer.isTimerRunning());
    EXPECT_FALSE(installer.isVisible());
    EXPECT_EQ(current(), -1);
}

TEST_F(InstallerFlow, OpensOnTheWelcomePageWhenLiveAppearsAndRunsTheNeededPages) {
    setup.quitLive();
    // Without Live, the watch keeps its timer running across rounds and stays hidden.
    watch();
    watch();
    EXPECT_TRUE(installer.isTimerRunning());
    EXPECT_FALSE(installer.isVisible());

    setup.startLive();
    setup.completeSetup();
    // An older devices version makes the devices page the first one needed. Continue jumps
    // straight there from the welcome page and installs at once, so the version already reads 7
    // right after the click.
    writeFile(setup.userLibrary() / "Lumatrope/2.1 Devices/.version", "6");
    watch();
    EXPECT_FALSE(installer.isTimerRunning());
    ASSERT_TRUE(installer.isShowing());
    EXPECT_EQ(current(), welcome);

    click("Continue");
    EXPECT_EQ(current(), installDevices);
    EXPECT_EQ(readFile(setup.userLibrary() / "Lumatrope/2.1 Devices/.version"), "7");
    // Each later content page runs in turn, ending on the demo question, which waits for an
    // answer.
    EXPECT_EQ(runActionPages(),
              (std::vector<int>{installShaders, installKit, installSamples, installDemo, demoQuestion}));
    EXPECT_EQ(readFile(setup.userLibrary() / "Lumatrope/ISF Shaders/Factory/Invert.fs"), "factory shader");
    EXPECT_EQ(readFile(setup.userLibrary() / "Lumatrope/Plugin SDK/README.txt"), "kit");
    EXPECT_EQ(readFile(setup.userLibrary() / "Lumatrope/Video Samples/Sample.txt"), "video");
    EXPECT_EQ(readFile(setup.userLibrary() / "Lumatrope/2.1 Demo Project/Lumatrope Demo.als"), "demo");

    // Yes opens the demo set through the delegate's opener, and the last scheduled move then
    // closes the window.
    click("Yes");
    EXPECT_EQ(current(), openDemo);
    ASSERT_EQ(openedDocuments.size(), 1u);
    EXPECT_EQ(openedDocuments[0], setup.userLibrary() / "Lumatrope/2.1 Demo Project/Lumatrope Demo.als");
    fireScheduledMove();
    EXPECT_EQ(current(), -1);
    EXPECT_FALSE(installer.isVisible());
    EXPECT_TRUE(installer.warnings.empty());
    EXPECT_TRUE(delegateWarnings.empty());
}

TEST_F(InstallerFlow, WaitsForLaunchWhenOpenedWithoutLive) {
    setup.quitLive();
    // showFrom opens the installer directly, without the watch; with Live not running, Continue
    // lands on the launch page.
    installer.showFrom(welcome);
    click("Continue");
    EXPECT_EQ(current(), launch);
    tickPage();
    EXPECT_EQ(current(), launch);
    setup.startLive();
    setup.completeSetup();
    // The launch page polls on its own timer. Once Live runs with the setup otherwise complete, it
    // goes on to the shaders page.
    tickPage();
    EXPECT_EQ(current(), installShaders);
}

TEST_F(InstallerFlow, OutdatedControlSurfaceIsInstalledThenLiveRestartsThenTheSurfaceConnects) {
    setup.completeSetup();
    writeFile(setup.userLibrary() / "Remote Scripts/Quenlark/version", "2.3.1");
    // With Preferences.cfg removed, the control surface is also left unselected, on top of its
    // version being old.
    std::filesystem::remove(setup.preferencesFolder() / "Preferences.cfg");
    watch();
    click("Continue");
    EXPECT_EQ(current(), installControlSurface);
    EXPECT_TRUE(installer.getState().restartNeeded);
    EXPECT_EQ(readFile(setup.userLibrary() / "Remote Scripts/Quenlark/version"), "2.3.2");

    fireScheduledMove();
    EXPECT_EQ(current(), restart);
    tickPage(); // Live still runs: waits for it to quit
    tickPage();
    EXPECT_EQ(current(), restart);
    setup.quitLive();
    tickPage();
    tickPage();
    EXPECT_EQ(current(), restart);
    // Live having quit is not enough: the restart page stays until Live runs again.
    setup.startLive();
    tickPage();
    EXPECT_EQ(current(), connect);

    tickPage();
    EXPECT_EQ(current(), connect);
    // The connect page waits until the heartbeat callback reports true.
    heartbeat = true;
    tickPage();
    EXPECT_EQ(current(), installShaders);
}

TEST_F(InstallerFlow, CurrentButUnselectedControlSurfaceGoesStraightToTheConnectPage) {
    setup.completeSetup();
    std::filesystem::remove(setup.preferencesFolder() / "Preferences.cfg");
    watch();
    click("Continue");
    EXPECT_EQ(current(), connect);
    EXPECT_FALSE(installer.getState().restartNeeded);
}

TEST_F(InstallerFlow, AFailedInstallShowsTheGeneralTextAndStopsEverything) {
    // A file where the Remote Scripts folder should be makes the control surface install fail.
    writeFile(setup.userLibrary() / "Remote Scripts", "a file in the way");
    installer.showFrom(welcome);
    click("Continue");

    ASSERT_EQ(installer.warnings.size(), 1u);
    EXPECT_EQ(installer.warnings[0].first, "Installation failed...");
    EXPECT_EQ(
        installer.warnings[0].second,
        "Please restart Lumatrope and Ableton Live and try again. If the problem persists, please get in "
        "touch.\n\nFailed to install the Control Surface");
    EXPECT_FALSE(installer.isVisible());
    EXPECT_EQ(current(), -1);
    EXPECT_FALSE(installer.getState().restartNeeded);
    EXPECT_FALSE(installer.getScheduledMove().isTimerRunning());

    // Nothing of the pass happens later, even if its move comes due after all.
    fireScheduledMove();
    EXPECT_EQ(current(), -1);
    EXPECT_FALSE(std::filesystem::exists(setup.userLibrary() / "Lumatrope"));
    EXPECT_EQ(installer.warnings.size(), 1u);

    // Opening the installer again starts a new pass at the welcome page.
    std::filesystem::remove(setup.userLibrary() / "Remote Scripts");
    installer.showFrom(welcome);
    click("Continue");
    EXPECT_EQ(current(), installControlSurface);
    EXPECT_TRUE(installer.getState().restartNeeded);
}

TEST_F(InstallerFlow, ATextForTheUserIsShownAsItIsAndNoLaterPageRuns) {
    setup.live().productVersion = "10.1.12";
    setup.writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton\\", "User Library");
    installer.showFrom(welcome);
    click("Continue");

    ASSERT_EQ(installer.warnings.size(), 1u);
    // Unlike the failure above, no general restart text is put in front of this text.
    EXPECT_EQ(installer.warnings[0].second,
              "Your Ableton Live version is too old.\n\nPlease update to Live 10.1.13 or higher");
    EXPECT_EQ(current(), -1);
    EXPECT_FALSE(installer.isVisible());
    EXPECT_FALSE(std::filesystem::exists(setup.userLibrary() / "Lumatrope"));
}

TEST_F(InstallerFlow, AFailureInTheStartUpWatchIsReported) {
    // Removing the bundled plugins' version file makes the watch's own check fail. The warning
    // ends with that reason after the general text.
    std::filesystem::remove(setup.resources() / "Plugins/.version");
    watch();
    EXPECT_FALSE(installer.isTimerRunning());
    EXPECT_FALSE(installer.isVisible());
    ASSERT_EQ(installer.warnings.size(), 1u);
    EXPECT_TRUE(installer.warnings[0].second.endsWith("\n\nThe bundled Plugins do not have a version file"));
}

// Live on another computer never shows among this one's processes: the watch rests, and
// a search under way when it stops changes nothing.
TEST_F(InstallerFlow, TheWatchRestsWhileLiveIsRemoteAndEndsOnceLiveIsFound) {
    setup.startLive();
    installer.timerCallback();
    // Called after timerCallback has started a search, so the finding arrives after the watch was
    // switched off.
    installer.setWatchingForLocalLive(false);
    ASSERT_TRUE(loop.runUntil([this] { return !installer.isSearchingForLive(); }));
    EXPECT_FALSE(installer.isTimerRunning());
    EXPECT_FALSE(installer.isVisible());

    installer.setWatchingForLocalLive(true);
    EXPECT_TRUE(installer.isTimerRunning());
    watch();
    EXPECT_FALSE(installer.isTimerRunning());
    EXPECT_TRUE(installer.isShowing());
    // Once Live has been found, the watch is over: switching it on again does not restart the
    // timer.
    installer.setWatchingForLocalLive(true);
    EXPECT_FALSE(installer.isTimerRunning());
}

TEST_F(InstallerFlow, TheCloseBoxAsksOnlyWhileALaterPageIsNeeded) {
    setup.completeSetup();
    installer.showFrom(welcome);
    click("Continue");
    runActionPages();
    ASSERT_EQ(current(), demoQuestion);

    installer.closeButtonPressed(); // the demo set is not wanted: nothing is left
    EXPECT_EQ(installer.quitQuestions, 0);
    EXPECT_FALSE(installer.isVisible());

    installer.showFrom(demoQuestion);
    click("Yes");
    fireScheduledMove();
    installer.showFrom(demoQuestion); // the last answer asked for the demo set
    installer.quitAnswer = false;
    // A false answer keeps the window open; a true one closes it and clears the current page.
    installer.closeButtonPressed();
    EXPECT_EQ(installer.quitQuestions, 1);
    EXPECT_TRUE(installer.isVisible());
    installer.quitAnswer = true;
    installer.closeButtonPressed();
    EXPECT_EQ(installer.quitQuestions, 2);
    EXPECT_FALSE(installer.isVisible());
    EXPECT_EQ(current(), -1);
}

TEST_F(InstallerFlow, NoOnTheDemoQuestionEndsTheInstaller) {
    setup.completeSetup();
    installer.showFrom(demoQuestion);
    click("No");
    // No clears openDemoSet and ends the pass with nothing opened.
    EXPECT_FALSE(installer.getState().openDemoSet);
    EXPECT_EQ(current(), -1);
    EXPECT_FALSE(installer.isVisible());
    EXPECT_TRUE(openedDocuments.empty());
}

// A press or drag on `origin`, at `offset` from where the press was, in screen pixels.
juce::MouseEvent pointerAt(juce::Component& origin, juce::Point<float> pressedAt, juce::Point<float> offset) {
    // Builds the event on the main mouse source, with origin as both the event and originating
    // component. It counts as a drag only when offset is not zero. For example, pressedAt (40, 40)
    // with offset (30, 20) gives the position (70, 60).
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pressedAt + offset, {}, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &origin, &origin, now, pressedAt, now, 1,
                            offset != juce::Point<float>());
}

TEST_F(InstallerFlow, DraggingAPageMovesTheWindowButDraggingAButtonDoesNot) {
    installer.showFrom(welcome);
    auto* page = installer.getCurrentPage();
    const auto start = installer.getPosition();

    installer.mouseDown(pointerAt(*page, {40, 40}, {}));
    installer.mouseDrag(pointerAt(*page, {40, 40}, {30, 20}));
    // The window follows the drag by exactly the offset.
    EXPECT_EQ(installer.getPosition(), start + juce::Point<int>(30, 20));

    juce::Component* continueButton = nullptr;
    // Takes the last Button among the page's direct children.
    for (auto* child : page->getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            continueButton = child;
    ASSERT_NE(continueButton, nullptr);
    const auto moved = installer.getPosition();
    installer.mouseDown(pointerAt(*continueButton, {5, 5}, {}));
    installer.mouseDrag(pointerAt(*continueButton, {5, 5}, {-50, 60}));
    // A drag that starts on a button leaves the window where it was.
    EXPECT_EQ(installer.getPosition(), moved);
}

} // namespace
} // namespace quenlark::lumatrope
