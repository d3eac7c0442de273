/*
 * Tests that a BaseJuceWindow passes commands and key presses on to the current Application, shows
 * a menu bar component only while the native-menu flag is set, and takes its name from getTitle
 * once updateTitle is called. Each test gets a fresh message loop and TestApplication from the
 * fixture, and the desktop atoms are set up once for the whole suite.
 */
#include "ui/windows/BaseJuceWindow.h"
#include "ui/windows/DesktopAtoms.h"

#include "tests/foundation/support/MessageLoop.h"
#include "tests/ui/support/TestApplication.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

using testing::plainCommand;
using testing::tickedCommand;

class TestWindow : public BaseJuceWindow {
  public:
    TestWindow() : BaseJuceWindow("Test Window", juce::DocumentWindow::allButtons) {}
    std::string getTitle() const override { return "Titled"; }
};

class WindowKit : public ::testing::Test {
  protected:
    // Runs once before the suite's first test, ahead of any window being made.
    static void SetUpTestSuite() { ensureDesktopAtoms(); }

    // Declared before the application, so the loop is constructed first and destroyed last.
    testing::MessageLoop loop;
    testing::TestApplication application;
};

TEST_F(WindowKit, AWindowPassesCommandsAndKeyPressesToTheApplication) {
    TestWindow window;
    // The fixture's application is the latest Application made, so the window's command chain ends
    // there.
    EXPECT_EQ(window.getNextCommandTarget(), &application);
    EXPECT_FALSE(window.isUsingNativeMenu());
    EXPECT_EQ(window.getMenuBarComponent(), nullptr);

    auto& commands = application.getCommandManager();
    EXPECT_TRUE(commands.invokeDirectly(plainCommand, false));
    // Ctrl+F is tickedCommand's default key press, so the key mappings invoke that command with
    // the window as the origin.
    EXPECT_TRUE(commands.getKeyMappings()->keyPressed(
        juce::KeyPress('F', juce::ModifierKeys::commandModifier, 0), &window));
    // The direct invocation and the key press each reach perform, in that order.
    EXPECT_EQ(application.performed, (std::vector<juce::CommandID>{plainCommand, tickedCommand}));
}

TEST_F(WindowKit, TheMenuBarComesAndGoesWithTheFlag) {
    TestWindow window;
    window.setUsingNativeMenu(true);
    ASSERT_NE(window.getMenuBarComponent(), nullptr);
    window.setUsingNativeMenu(false);
    EXPECT_EQ(window.getMenuBarComponent(), nullptr);
}

TEST_F(WindowKit, UpdateTitleShowsTheWindowsTitle) {
    TestWindow window;
    // Until updateTitle runs, the name is the one given to the BaseJuceWindow constructor.
    EXPECT_EQ(window.getName(), "Test Window");
    window.updateTitle();
    EXPECT_EQ(window.getName(), "Titled");
}

} // namespace
} // namespace quenlark::foundation
