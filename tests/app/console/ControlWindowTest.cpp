/*
 * Tests ControlWindow, the "Console" window around a ControlMainComponent with one performance
 * panel. The window stays hidden for news and warnings, appears for an error and hides again on
 * close. It is always on top and uses its main component's constrainer. The tests also check that
 * errors queued before the window is destroyed show no window, and they render a snapshot whose
 * pixels are checked. SetUpTestSuite ensures the desktop atoms once, before any window is made.
 */
#include "app/console/ControlWindow.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"
#include "ui/windows/DesktopAtoms.h"

#include "tests/foundation/support/MessageLoop.h"
#include "tests/ui/kit/support/Pixels.h"
#include "tests/ui/kit/support/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

class ControlWindowTest : public ::testing::Test {
  protected:
    ControlWindowTest() {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        foundation::Console::forgetRecentMessages();
    }
    ~ControlWindowTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    static void SetUpTestSuite() { foundation::ensureDesktopAtoms(); }

    void write(int level, const std::string& text) {
        foundation::Console::write(foundation::ConsoleMessage(level, text));
        ASSERT_TRUE(loop.runPending());
    }

    foundation::testing::MessageLoop loop;
    foundation::LumatropeLookAndFeel lookAndFeel{foundation::testing::sourceResourcesFolder()};
    foundation::ObservableValue<float> averageFps, minimumFrameTime, maximumFrameTime;
    // figures refers to the three values declared above it, which members initialise first because
    // of their declaration order.
    PerformanceFigures figures{averageFps, minimumFrameTime, maximumFrameTime};
};

TEST_F(ControlWindowTest, AnErrorShowsTheHiddenWindowAndAWarningDoesNot) {
    ControlWindow window(figures);
    EXPECT_FALSE(window.isVisible());
    write(1, "a warning");
    write(0, "some news");
    EXPECT_FALSE(window.isVisible());
    // Only level 2 brings the hidden window up.
    write(2, "an error");
    EXPECT_TRUE(window.isVisible());
    window.closeButtonPressed();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ControlWindowTest, SizesAndTheSinglePanel) {
    ControlWindow window(figures);
    auto& main = window.getMainComponent();
    EXPECT_EQ(window.getName(), "Console");
    EXPECT_EQ(main.getBounds().getWidth(), 320);
    EXPECT_EQ(main.getBounds().getHeight(), 448);
    ASSERT_EQ(main.getHolders().size(), 1u);
    EXPECT_EQ(main.getHolders().front()->getHeight(), 94);
    EXPECT_TRUE(window.isAlwaysOnTop());
    // Compares pointers: the window uses the main component's own constrainer, not a copy.
    EXPECT_EQ(window.getConstrainer(), &main.getConstrainer());
}

TEST_F(ControlWindowTest, AnErrorWrittenAfterTheWindowIsGoneReachesNothing) {
    std::vector<std::string> delivered;
    // A separate listener, added before the window exists, shows that both messages are still
    // delivered after the window is gone, while the loop below shows no window appeared for them.
    const auto listener = foundation::Console::addMessageListener(
        [&](const foundation::ConsoleMessage& message) { delivered.push_back(message.text); });
    auto window = std::make_unique<ControlWindow>(figures);
    // Still queued when the window is destroyed; write's runPending delivers it together with the
    // next message.
    foundation::Console::write(foundation::ConsoleMessage(2, "queued while the window exists"));
    window.reset();
    write(2, "written after");
    foundation::Console::removeMessageListener(listener);
    EXPECT_EQ(delivered, (std::vector<std::string>{"queued while the window exists", "written after"}));
    auto& desktop = juce::Desktop::getInstance();
    // Every desktop component must be hidden, so neither error brought up a window.
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        EXPECT_FALSE(desktop.getComponent(index)->isVisible()) << "a window showed for the errors";
}

// The console window with rows of all three levels, for looking at.
TEST_F(ControlWindowTest, ConsoleWindowSnapshot) {
    ControlWindow window(figures);
    averageFps.value = 59.94f;
    minimumFrameTime.value = 0.016667f;
    maximumFrameTime.value = 0.0334f;
    averageFps.notify();
    write(0, "Lumatrope started.");
    write(1, "The clip \"Intro\" plays slower than the set's tempo");
    write(
        2,
        "Could not open the clip file\n/home/user/Videos/a very long folder name/clip.mov\nno video stream");
    auto& main = window.getMainComponent();
    auto& console = main.getConsole();
    auto& list = console.getList();
    // Selects row 1 so the picture shows the selected-row colour beside unselected ones.
    list.selectRow(1);
    const auto picture = main.createComponentSnapshot(main.getLocalBounds());
    EXPECT_TRUE(foundation::testing::writeSnapshot(picture, "console").existsAsFile());

    EXPECT_EQ(picture.getBounds(), juce::Rectangle<int>(320, 448));
    const auto accent = lookAndFeel.findColour(foundation::BaseLookAndFeel::accentColourId);
    const auto header = foundation::testing::areaInPicture(main, console.getHeader());
    EXPECT_EQ(picture.getPixelAt(header.getCentreX(), header.getCentreY()), accent) << "the header bar";
    const auto listArea = foundation::testing::areaInPicture(main, list);
    const auto row = [&](int index) { return list.getRowPosition(index, false) + listArea.getPosition(); };
    // Row 0 near its right end is compared with a point near the list's bottom: an unselected row
    // must draw the list's plain background.
    const auto plainRow = picture.getPixelAt(row(0).getRight() - 3, row(0).getCentreY());
    EXPECT_EQ(plainRow, picture.getPixelAt(listArea.getCentreX(), listArea.getBottom() - 5))
        << "an unselected row shows the list's background";
    EXPECT_EQ(picture.getPixelAt(row(1).getRight() - 3, row(1).getCentreY()), juce::Colour(45, 62, 85))
        << "the selected row";
    EXPECT_NE(plainRow, juce::Colour(45, 62, 85));
    // Five rows: one each for the news and the warning, and three for the error. Rows 0 to 2 are
    // the first row of each level.
    ASSERT_EQ(console.getRows().size(), 5u);
    for (int index : {0, 1, 2})
        EXPECT_TRUE(foundation::testing::anyPixelIs(picture, row(index), console.getRows()[index].colour))
            << "row " << index << " drawn in its level's colour";
}

} // namespace
} // namespace quenlark::lumatrope
