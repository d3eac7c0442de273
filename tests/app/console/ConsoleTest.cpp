/*
 * Tests the console. makeConsoleRows splits a message into rows, each with a time prefix, a font
 * and a colour set by level. ConsoleComponent receives Console::write messages through the message
 * loop, copies selected rows, clears and keeps a capped number of rows. PerformanceComponent turns
 * three observable figures into text, and ControlMainComponent lays out panel holders above the
 * console and sets a minimum size. The fixture installs its look-and-feel as the default for each
 * test and forgets the console's recent messages, so messages from earlier tests do not appear.
 */
#include "app/console/ControlMainComponent.h"
#include "app/console/PerformanceComponent.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"

#include "tests/foundation/support/MessageLoop.h"
#include "tests/ui/kit/support/Snapshot.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::foundation {
namespace {

// Expected colours: red for level 2, orange for level 1 and light grey for any other level, as the
// cases below check.
const juce::Colour red{255, 80, 80};
const juce::Colour orange{251, 178, 0};
const juce::Colour lightGrey{220, 220, 220};

// Fixes the time stamp so the first row's expected prefix, "12:34:56 - ", is exact.
struct ConsoleMessageAt : ConsoleMessage {
    ConsoleMessageAt(int messageLevel, const std::string& messageText)
        : ConsoleMessage(messageLevel, messageText) {
        time = "12:34:56";
    }
};

// Fonts told apart by their height alone: bold 1, medium 2, light 3.
juce::Font weightAsHeight(FontWeight weight, float) {
    // Passed to makeConsoleRows as its font source. The height reveals which weight was asked for,
    // and the size argument is ignored.
    return juce::Font(weight == FontWeight::bold ? 1.0f : weight == FontWeight::medium ? 2.0f : 3.0f);
}

TEST(ConsoleRowsTest, LinesPrefixesFontsAndColours) {
    struct Case {
        int level;
        const char* text;
        std::vector<const char*> texts;
        float firstFont, otherFont;
        juce::Colour colour;
    };
    // Levels 2 and 1 use bold for the first row and medium for the rest; other levels use medium,
    // then light. A trailing newline adds no row, an inner blank line adds an empty one, and empty
    // text gives no rows at all.
    const Case cases[] = {
        {2,
         "Shader failed\nline 3: syntax\nline 9: more",
         {"Shader failed", "line 3: syntax", "line 9: more"},
         1,
         2,
         red},
        {1, "Slow frame\nagain", {"Slow frame", "again"}, 1, 2, orange},
        {0, "Lumatrope started.\nhello", {"Lumatrope started.", "hello"}, 2, 3, lightGrey},
        {7, "odd level", {"odd level"}, 2, 3, lightGrey},
        {0, "ends with a newline\n", {"ends with a newline"}, 2, 3, lightGrey},
        {0, "a\n\nb", {"a", "", "b"}, 2, 3, lightGrey},
        {2, "", {}, 1, 2, red},
    };
    for (const auto& testCase : cases) {
        const auto rows = makeConsoleRows(ConsoleMessageAt(testCase.level, testCase.text), weightAsHeight);
        ASSERT_EQ(rows.size(), testCase.texts.size()) << testCase.text;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const auto& row = rows[index];
            EXPECT_EQ(row.text, testCase.texts[index]);
            // Only the first row carries the stamp; continuation rows get a prefix of spaces
            // instead.
            EXPECT_EQ(row.prefix, index == 0 ? "12:34:56 - " : "       ");
            EXPECT_FLOAT_EQ(row.font.getHeight(), index == 0 ? testCase.firstFont : testCase.otherFont);
            EXPECT_EQ(row.colour, testCase.colour);
        }
    }
}

// Builds a mouse-up at a position in the component's own coordinates, with the component as both
// event component and originator, so mouseUp can be called directly without a real click.
juce::MouseEvent mouseUpAt(juce::Component& component, juce::Point<float> position) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &component, &component, now, position, now, 1, false);
}

class ConsoleWindowTest : public ::testing::Test {
  protected:
    ConsoleWindowTest() {
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        Console::forgetRecentMessages();
    }
    ~ConsoleWindowTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    void write(int level, const std::string& text) {
        Console::write(ConsoleMessage(level, text));
        // Console::write reaches the console only through the message loop, so pending messages
        // are run here before the test looks at any rows.
        ASSERT_TRUE(loop.runPending());
    }

    testing::MessageLoop loop;
    LumatropeLookAndFeel lookAndFeel{testing::sourceResourcesFolder()};
    ObservableValue<float> averageFps, minimumFrameTime, maximumFrameTime;
};

TEST_F(ConsoleWindowTest, MessagesBecomeRowsThatCopyWithoutStamps) {
    ConsoleComponent console;
    console.setSize(320, 300);
    write(2, "Could not open clip\n/media/a.mov\nno video stream");
    ASSERT_EQ(console.getRows().size(), 3u);
    EXPECT_TRUE(console.getRows()[0].prefix.endsWith(" - "));
    // The stamp is as long as the time text a ConsoleMessage fills in, plus the three characters "
    // - ".
    EXPECT_EQ(console.getRows()[0].prefix.length(), juce::String(ConsoleMessage(0, "").time).length() + 3);
    EXPECT_EQ(console.getRows()[0].font.getTypefaceName(),
              lookAndFeel.getKitFont(FontWeight::bold, 15).getTypefaceName());

    auto& list = console.getList();
    list.selectRow(2);
    // With deselectOthersFirst false, row 0 joins row 2. The copy then holds both texts in row
    // order, each followed by a newline, without stamps and without the unselected middle row.
    list.selectRow(0, false, false);
    EXPECT_TRUE(list.keyPressed(juce::KeyPress('c', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "Could not open clip\nno video stream\n");
    // Only copy is handled, so Ctrl+X is not consumed.
    EXPECT_FALSE(list.keyPressed(juce::KeyPress('x', juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F(ConsoleWindowTest, OnlyTheTrashImageClears) {
    ConsoleComponent console;
    console.setSize(320, 300);
    write(0, "one");
    write(1, "two");
    auto& header = console.getHeader();
    // A click at x 40 leaves the rows alone. One at x 309, near the right end of the 320-wide
    // header, clears both the rows and the list's model.
    header.mouseUp(mouseUpAt(header, {40.0f, 11.0f}));
    EXPECT_EQ(console.getRows().size(), 2u);
    header.mouseUp(mouseUpAt(header, {309.0f, 11.0f}));
    EXPECT_TRUE(console.getRows().empty());
    EXPECT_EQ(console.getList().getModel()->getNumRows(), 0);
}

TEST_F(ConsoleWindowTest, OnlyTheNewestRowsAreKeptAndTheSelectionStaysOnItsRows) {
    ConsoleComponent console;
    console.setSize(320, 300);
    // Writes ten messages more than the cap. addMessage adds each one directly, without the
    // message loop.
    const auto rowsToWrite = ConsoleComponent::maximumRows + 10;
    for (std::size_t index = 0; index < rowsToWrite; ++index) {
        console.addMessage(ConsoleMessage(2, "Could not open frame " + std::to_string(index)));
        // Selects the newest row by index. The nine later messages push older rows out, and the
        // selection must follow that row's text rather than stay at its index.
        if (index == ConsoleComponent::maximumRows) // the newest row
            console.getList().selectRow(static_cast<int>(console.getRows().size()) - 1);
    }
    ASSERT_EQ(console.getRows().size(), ConsoleComponent::maximumRows);
    // Messages 0 to 9 were dropped, so the oldest row kept is message 10.
    EXPECT_EQ(console.getRows().front().text.toStdString(), "Could not open frame 10");
    EXPECT_EQ(console.getRows().back().text.toStdString(),
              "Could not open frame " + std::to_string(rowsToWrite - 1));
    EXPECT_EQ(console.getList().getSelectedRowsText().toStdString(),
              "Could not open frame " + std::to_string(ConsoleComponent::maximumRows) + "\n");
}

// The later console is made in the storage of the one destroyed, so whatever still reaches
// the destroyed console's listener lands in the later one: each message must come to it
// once, through its own listener.
TEST_F(ConsoleWindowTest, AConsoleMadeWhereADestroyedOneWasGetsEachMessageOnce) {
    std::optional<ConsoleComponent> console;
    const auto* destroyed = &console.emplace();
    // Written while the first console exists but delivered only when the loop runs, after that
    // console is gone.
    Console::write(ConsoleMessage(2, "written while the console exists"));
    console.reset();
    Console::write(ConsoleMessage(2, "written after"));
    // The storage must really be reused, or this test would not reach the case it is about.
    ASSERT_EQ(&console.emplace(), destroyed);
    ASSERT_TRUE(loop.runPending());
    std::vector<std::string> texts;
    for (const auto& row : console->getRows())
        texts.push_back(row.text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"written while the console exists", "written after"}));
}

TEST_F(ConsoleWindowTest, PerformanceShowsDashesUntilAnIntervalThenFigures) {
    lumatrope::PerformanceComponent panel({averageFps, minimumFrameTime, maximumFrameTime});
    EXPECT_EQ(panel.getAverageText(), "-");
    EXPECT_EQ(panel.getMinimumText(), "-");
    // The largest float stands for no interval measured yet, so the minimum still shows a dash.
    minimumFrameTime.value = std::numeric_limits<float>::max();
    minimumFrameTime.notify();
    EXPECT_EQ(panel.getMinimumText(), "-");
    EXPECT_EQ(panel.getMaximumText(), "-");

    // Only maximumFrameTime is notified, yet all three texts update. Frame times in seconds are
    // shown in milliseconds with two decimals: 0.016667 gives 16.67 ms and 0.0334 gives 33.40 ms.
    averageFps.value = 59.94f;
    minimumFrameTime.value = 0.016667f;
    maximumFrameTime.value = 0.0334f;
    maximumFrameTime.notify();
    EXPECT_EQ(panel.getAverageText(), "59.94 FPS");
    EXPECT_EQ(panel.getMinimumText(), "16.67 ms");
    EXPECT_EQ(panel.getMaximumText(), "33.40 ms");
}

TEST_F(ConsoleWindowTest, TheHeaderCollapsesThePanelAndTheListTakesTheRoom) {
    ControlMainComponent main;
    auto holder = std::make_shared<ControlComponentHolder>(std::make_shared<lumatrope::PerformanceComponent>(
        lumatrope::PerformanceFigures{averageFps, minimumFrameTime, maximumFrameTime}));
    main.addHolder(holder);
    // 448 = 94 + 354: the expanded holder sits on top and the console takes the rest.
    EXPECT_EQ(main.getBounds(), juce::Rectangle<int>(320, 448));
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(0, 0, 320, 94));
    EXPECT_EQ(main.getConsole().getBounds(), juce::Rectangle<int>(0, 94, 320, 354));
    EXPECT_EQ(main.getConstrainer().getMinimumWidth(), 288);
    EXPECT_EQ(main.getConstrainer().getMinimumHeight(), 384);

    auto& header = *holder->getChildComponent(0);
    // A click at x 300 collapses the holder to its 22-pixel header, and the console grows to 448 −
    // 22 = 426. A click at x 30 expands it again.
    header.mouseUp(mouseUpAt(header, {300.0f, 11.0f}));
    EXPECT_FALSE(holder->isExpanded());
    EXPECT_EQ(holder->getHeight(), 22);
    EXPECT_EQ(main.getConsole().getBounds(), juce::Rectangle<int>(0, 22, 320, 426));
    header.mouseUp(mouseUpAt(header, {30.0f, 11.0f}));
    EXPECT_EQ(main.getConsole().getBounds(), juce::Rectangle<int>(0, 94, 320, 354));
}

TEST_F(ConsoleWindowTest, TheMinimumHeightMakesRoomForTallPanels) {
    struct TallPanel : ControlComponent {
        int getPreferredHeight() override { return 300; }
        juce::String getTitle() override { return "Tall"; }
    };
    ControlMainComponent main;
    main.addHolder(std::make_shared<ControlComponentHolder>(std::make_shared<TallPanel>()));
    // A panel preferring 300 pixels raises the minimum height to 490, above the 384 seen with the
    // performance panel.
    EXPECT_EQ(main.getConstrainer().getMinimumHeight(), 22 + 306 + 162);
}

} // namespace
} // namespace quenlark::foundation
