/*
 * Tests the widgets that bind editors and toggles to observable values. A text editor writes its
 * parsed text into the value on Return or focus loss and notifies observers once, an outside
 * change is shown without being echoed back as another notification, and a toggle stores its state
 * on each click. Notifications are counted by an observer added to each value, and the fixture's
 * helpers run the message loop's pending messages after each user action before anything is
 * checked. Parsing, dimming with setActive, reconnection, destruction without disconnect and the
 * paired numeric fields are covered too.
 */
#include "ui/kit/binding/DoubleTextEditor.h"
#include "ui/kit/binding/IntegerText.h"
#include "ui/kit/binding/ObservableTextEditor.h"
#include "ui/kit/binding/ObservableToggle.h"

#include "tests/foundation/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace quenlark::foundation {
namespace {

// Counts the Changed calls an observable makes.
struct NotifyCounter {
    // Only Changed events are counted; other ObservableEvent kinds reach the observer but leave
    // count unchanged.
    explicit NotifyCounter(Observable& observable) {
        observable.addObserver([this](Observable*, ObservableEvent event) {
            if (event == ObservableEvent::Changed)
                ++count;
        });
    }
    int count = 0;
};

class BindingTest : public ::testing::Test {
  protected:
    void pressReturn(juce::TextEditor& field) {
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        settle();
    }
    void leave(juce::TextEditor& field) {
        field.focusLost(juce::Component::focusChangedByMouseClick);
        settle();
    }
    void click(juce::Button& button) {
        button.triggerClick();
        settle();
    }
    // An ASSERT in a void helper returns only from the helper, so a failure here is recorded but
    // the calling test carries on.
    void settle() { ASSERT_TRUE(loop.runPending()); }

    testing::MessageLoop loop;
};

// Per the table, leading whitespace and one sign are skipped, digits are read up to the first
// non-digit, and no digits gives 0. Values beyond int range clamp, so "2147483648", one past
// INT_MAX, gives INT_MAX.
TEST(IntegerTextTest, ReadsLikeAtoiButSaturates) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"12abc", 12},
        {"", 0},
        {" -5x", -5},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"\t\n+7", 7},
        {"abc", 0},
        {"- 5", 0},
        {"--5", 0},
        {"0042", 42},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(parseIntegerPrefix(testCase.text), testCase.expected) << '"' << testCase.text << '"';
}

TEST_F(BindingTest, ReturnCommitsTheIntegerAndShowsItAsStored) {
    struct Case {
        const char* typed;
        int stored;
    };
    const Case cases[] = {{"12abc", 12}, {"", 0}, {" -5x", -5}, {"99999999999", INT_MAX}};
    // Each case gets a fresh value, counter and field so counts don't carry over. The field is
    // then expected to show the stored number, so typed "12abc" is rewritten to "12" and
    // "99999999999" to the text of INT_MAX.
    for (const auto& testCase : cases) {
        ObservableValue<int> value(7);
        NotifyCounter notifications(value);
        ObservableTextEditor<int> field;
        field.connect(value);
        field.setText(testCase.typed, false);
        pressReturn(field);
        EXPECT_EQ(value.value, testCase.stored) << testCase.typed;
        EXPECT_EQ(field.getText(), juce::String(testCase.stored)) << testCase.typed;
        EXPECT_EQ(notifications.count, 1) << testCase.typed;
    }
}

// Leaving the field commits even when its text equals the value, so observers get one Changed
// although nothing changed.
TEST_F(BindingTest, AnUnchangedCommitStillNotifiesOnce) {
    ObservableValue<std::string> value("127.0.0.1");
    NotifyCounter notifications(value);
    ObservableTextEditor<std::string> field;
    field.connect(value);
    EXPECT_EQ(field.getText(), "127.0.0.1");
    leave(field);
    EXPECT_EQ(notifications.count, 1);
    EXPECT_EQ(value.value, "127.0.0.1");
}

// Escape neither reverts the typed text nor commits it; the value changes only with the later
// focus loss.
TEST_F(BindingTest, EscapeKeepsTheTypedTextUntilFocusLossCommitsIt) {
    ObservableValue<std::string> value("old");
    ObservableTextEditor<std::string> field;
    field.connect(value);
    field.setText("typed", false);
    field.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    settle();
    EXPECT_EQ(field.getText(), "typed");
    EXPECT_EQ(value.value, "old");
    leave(field);
    EXPECT_EQ(value.value, "typed");
}

// Each value is changed and notified from outside. A count of exactly 1 per value shows the
// widgets updated their display without writing back and notifying again. The text value holds
// UTF-8 bytes, and the field is expected to show them as fromUTF8 reads them.
TEST_F(BindingTest, OutsideChangesAreShownWithoutEcho) {
    ObservableValue<std::string> text("a");
    ObservableValue<int> number(1);
    ObservableValue<bool> flag(false);
    NotifyCounter textNotifications(text), numberNotifications(number), flagNotifications(flag);
    ObservableTextEditor<std::string> textField;
    ObservableTextEditor<int> numberField;
    ObservableToggle toggle;
    textField.connect(text);
    numberField.connect(number);
    toggle.connect(flag);

    text.value = "b\xc3\xa9";
    text.notify();
    number.value = -40;
    number.notify();
    flag.value = true;
    flag.notify();
    settle();

    EXPECT_EQ(textField.getText(), juce::String::fromUTF8("b\xc3\xa9"));
    EXPECT_EQ(numberField.getText(), "-40");
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_EQ(textNotifications.count, 1);
    EXPECT_EQ(numberNotifications.count, 1);
    EXPECT_EQ(flagNotifications.count, 1);
}

TEST_F(BindingTest, AClickStoresTheToggleStateAndNotifies) {
    ObservableValue<bool> flag(false);
    NotifyCounter notifications(flag);
    ObservableToggle toggle;
    toggle.connect(flag);
    click(toggle);
    EXPECT_TRUE(flag.value);
    click(toggle);
    EXPECT_FALSE(flag.value);
    EXPECT_EQ(notifications.count, 2);
}

// setActive(false) dims each widget to half alpha. The toggle stays enabled and a click still
// changes the value, the text button becomes disabled so its second click fires no bang, and a
// plain TextEditor stays enabled.
TEST_F(BindingTest, AnInactiveToggleStillTogglesButAnInactiveButtonIgnoresClicks) {
    ObservableValue<bool> flag(false);
    ObservableToggle toggle;
    toggle.connect(flag);
    toggle.setActive(false);
    click(toggle);
    EXPECT_TRUE(flag.value);
    EXPECT_NEAR(toggle.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE(toggle.isEnabled());

    ObservableBang bang;
    NotifyCounter bangs(bang);
    ObservableTextButton button;
    button.setBang(&bang);
    click(button);
    button.setActive(false);
    click(button);
    EXPECT_EQ(bangs.count, 1);
    EXPECT_NEAR(button.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE(button.isEnabled());
    button.setActive(true);
    EXPECT_NEAR(button.getAlpha(), 1.0f, 0.01f);
    EXPECT_TRUE(button.isEnabled());

    TextEditor field;
    field.setActive(false);
    EXPECT_NEAR(field.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE(field.isEnabled());
}

TEST_F(BindingTest, AWidgetDestroyedWithoutDisconnectIsNeverCalledAgain) {
    ObservableValue<int> number(1);
    ObservableValue<bool> flag(false);
    auto field = std::make_unique<ObservableTextEditor<int>>();
    auto toggle = std::make_unique<ObservableToggle>();
    field->connect(number);
    toggle->connect(flag);
    field.reset();
    toggle.reset();
    // A dangling observer would be called here (and caught by the sanitizer run).
    number.notify();
    flag.notify();
    // A fresh counter added after the widgets are gone sees exactly one call, so only it remains
    // among the observers that count.
    NotifyCounter remaining(number);
    number.notify();
    EXPECT_EQ(remaining.count, 1);
}

// connect replaces the earlier binding: later notifications from first leave the field alone,
// commits go only to second, and after disconnect a commit reaches neither value.
TEST_F(BindingTest, ConnectingAgainDropsTheEarlierValue) {
    ObservableValue<int> first(1), second(2);
    ObservableTextEditor<int> field;
    field.connect(first);
    field.connect(second);
    EXPECT_EQ(field.getText(), "2");
    first.value = 10;
    first.notify();
    EXPECT_EQ(field.getText(), "2");
    field.setText("5", false);
    pressReturn(field);
    EXPECT_EQ(first.value, 10);
    EXPECT_EQ(second.value, 5);

    field.disconnect();
    field.setText("9", false);
    pressReturn(field);
    EXPECT_EQ(second.value, 5);
}

// Per the checks, the fields keep only digits and minus and cut the text at a length limit: 15
// kept characters become the 10 of "12-3456789", and after setMaxLength(4) "19201" becomes "1920".
// Each commit by Return or focus loss notifies changed once. At 206 by 40 the two 100-wide fields
// sit 6 apart and are centred vertically, (40 - 22) / 2 = 9.
TEST_F(BindingTest, DoubleFieldsAcceptDigitsAndMinusUpToTheLimitAndNotifyOnCommit) {
    DoubleTextEditor pair;
    NotifyCounter commits(pair.changed);
    pair.getFirstField().insertTextAtCaret("12a-3b45678901234");
    EXPECT_EQ(pair.getFirstField().getText(), "12-3456789");
    pair.setMaxLength(4);
    pair.getSecondField().insertTextAtCaret("x19201");
    EXPECT_EQ(pair.getSecondField().getText(), "1920");
    pressReturn(pair.getFirstField());
    leave(pair.getSecondField());
    EXPECT_EQ(commits.count, 2);

    pair.setBounds(0, 0, 206, 40);
    EXPECT_EQ(pair.getFirstField().getBounds(), juce::Rectangle<int>(0, 9, 100, 22));
    EXPECT_EQ(pair.getSecondField().getBounds(), juce::Rectangle<int>(106, 9, 100, 22));
}

} // namespace
} // namespace quenlark::foundation
