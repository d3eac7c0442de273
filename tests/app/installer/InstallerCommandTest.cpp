/*
 * Checks the application's open-installer command: that it shows the hidden installer on its first
 * page, and that invoking it again raises the installer above another window and gives it keyboard
 * focus. Each test builds a Lumatrope from options pointing at a temporary settings folder, a fake
 * Live peer and a fake window factory. A message loop lives for the whole test.
 */
#include "app/application/Lumatrope.h"
#include "foundation/diagnostics/Logging.h"
#include "tests/app/windows/FakeWindow.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "ui/windows/DesktopAtoms.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

class InstallerCommand : public ::testing::Test {
  protected:
    // All members are built before this body runs, so the folder, peer and factory already exist
    // when their values go into the options.
    InstallerCommand() {
        options.settingsFolder = settingsFolder.path();
        options.connection = foundation::testing::configFor(peer);
        options.windowFactory = windows.factory();
    }
    ~InstallerCommand() override { logging::shutdown(); }
    // Runs once before the suite's first test, ahead of any JUCE window being made.
    static void SetUpTestSuite() { foundation::ensureDesktopAtoms(); }

    foundation::testing::MessageLoop loop;
    foundation::testing::TemporaryFolder settingsFolder;
    foundation::testing::FakeLivePeer peer;
    LumatropeOptions options;
    testing::FakeWindowFactory windows;
};

TEST_F(InstallerCommand, OpensTheApplicationsInstallerOnItsWelcomePage) {
    Lumatrope application(options);
    EXPECT_FALSE(application.getInstaller().isVisible());
    EXPECT_FALSE(application.getInstaller().isOnDesktop());
    EXPECT_TRUE(application.getCommandManager().invokeDirectly(openInstallerCommand, false));
    EXPECT_TRUE(application.getInstaller().isVisible());
    EXPECT_EQ(application.getInstaller().getCurrentIndex(), 0);
    EXPECT_TRUE(application.getCommandManager().invokeDirectly(openDemoSetCommand, false));
}

TEST_F(InstallerCommand, BringsTheInstallerToTheFrontWithKeyboardFocus) {
    Lumatrope application(options);
    application.start();
    auto& commands = application.getCommandManager();
    auto& installer = application.getInstaller();
    ASSERT_TRUE(commands.invokeDirectly(openInstallerCommand, false));
    ASSERT_TRUE(commands.invokeDirectly(openAboutWindowCommand, false)); // now in front
    auto& desktop = juce::Desktop::getInstance();
    // Precondition for the check below: the about window, opened last, is now the topmost desktop
    // component, so the installer is not already in front.
    ASSERT_NE(desktop.getComponent(desktop.getNumComponents() - 1), &installer);

    EXPECT_TRUE(commands.invokeDirectly(openInstallerCommand, false));
    EXPECT_EQ(desktop.getComponent(desktop.getNumComponents() - 1), &installer);
    // Focus arrives through the window system asynchronously, so the loop runs until the peer
    // reports it instead of the check being made at once.
    EXPECT_TRUE(loop.runUntil([&] {
        return installer.getPeer() != nullptr && installer.getPeer()->isFocused();
    })) << "the installer never got the keyboard focus";
}

} // namespace
} // namespace quenlark::lumatrope
