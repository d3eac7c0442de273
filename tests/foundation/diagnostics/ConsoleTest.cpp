/*
 * Checks how the console delivers messages. A repeat of the same text at the same level is dropped
 * when it comes five seconds or less after the last delivery. Listeners are called in the order
 * they were added, and notification listeners run after all message listeners. The fixture's
 * ScopedTimeSource reads the member `now`, so the test sets the console's clock before each write.
 * Its own listener records every delivery with that time. Console::forgetRecentMessages is called
 * first so that messages remembered from earlier tests suppress nothing here.
 */
#include "foundation/diagnostics/Console.h"

#include "foundation/util/TimeSource.h"
#include "tests/foundation/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::foundation {
namespace {

struct Delivery {
    double time;
    int level;
    std::string text;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of deliveries element by
    // element.
    bool operator==(const Delivery&) const = default;
};

// Lets gtest print a Delivery readably when an expectation on a vector of them fails.
std::ostream& operator<<(std::ostream& stream, const Delivery& delivery) {
    return stream << "{" << delivery.time << ", " << delivery.level << ", " << delivery.text << "}";
}

class ConsoleTest : public ::testing::Test {
  protected:
    ConsoleTest() {
        Console::forgetRecentMessages();
        listener = Console::addMessageListener([this](const ConsoleMessage& message) {
            // Records `now` as it is when the message is delivered, not the message's own stamp,
            // so each expected time is the clock value the test set before writing.
            deliveries.push_back({now, message.level, message.text});
        });
    }
    // Removes the fixture's listener, so a listener capturing this test object cannot outlive it.
    ~ConsoleTest() override { Console::removeMessageListener(listener); }

    // Writes the message at the given clock time and waits until the console has dealt with it.
    void writeAt(double time, int level, const std::string& text) {
        now = time;
        Console::write(ConsoleMessage(level, text));
        settle();
    }

    // Waits until everything written so far has been delivered or dropped.
    void settle() { ASSERT_TRUE(loop.runPending()); }

    testing::MessageLoop loop;
    double now = 1000.0;
    // Members are initialised in declaration order, so `now` holds its value before this time
    // source, which reads it, is built.
    ScopedTimeSource clock{[this] { return now; }};
    std::vector<Delivery> deliveries;
    // Zero only until the constructor stores the id returned by addMessageListener.
    Console::ListenerId listener = 0;
};

TEST_F(ConsoleTest, DropsARepeatDeliveredFiveSecondsAgoOrLess) {
    struct Case {
        const char* name;
        std::vector<double> writes;
        std::vector<double> delivered;
    };
    // The window counts from the last delivery, not the last write. In the last case, 0 is
    // delivered, 4 is 4 s after it and dropped, 8 is 8 s after 0 and delivered, 12 is dropped and
    // 16 is delivered.
    const std::vector<Case> cases = {
        {"one second apart", {0.0, 1.0}, {0.0}},
        {"exactly five seconds apart", {0.0, 5.0}, {0.0}},
        {"five and a half seconds apart", {0.0, 5.5}, {0.0, 5.5}},
        {"every four seconds shows every eight", {0.0, 4.0, 8.0, 12.0, 16.0, 20.0}, {0.0, 8.0, 16.0}},
    };
    double start = 0.0;
    for (const auto& testCase : cases) {
        // Each case starts 1000 s past the previous one, so the clock never runs backwards and no
        // case falls within five seconds of the one before.
        start += 1000.0;
        deliveries.clear();
        for (double offset : testCase.writes)
            writeAt(start + offset, 1, testCase.name);
        std::vector<Delivery> expected;
        for (double offset : testCase.delivered)
            expected.push_back({start + offset, 1, testCase.name});
        EXPECT_EQ(deliveries, expected) << testCase.name;
    }
}

TEST_F(ConsoleTest, TheSameTextAtTwoLevelsIsTwoMessages) {
    // The same text at the same time but at two levels is delivered twice, so a repeat must match
    // on level as well as text.
    writeAt(0.0, 1, "shader failed");
    writeAt(0.0, 2, "shader failed");
    EXPECT_EQ(deliveries, (std::vector<Delivery>{{0.0, 1, "shader failed"}, {0.0, 2, "shader failed"}}));
}

TEST_F(ConsoleTest, ExpiredMessagesAreForgottenOnlyAfterFiveSeconds) {
    Console::removeExpiredMessages();
    writeAt(0.0, 0, "tick");
    // At 5.0 the record from 0.0 is exactly five seconds old and survives removal, so the write at
    // 5.0 is dropped. At 10.5 the record has expired and is gone, and the write is delivered.
    now = 5.0;
    Console::removeExpiredMessages();
    writeAt(5.0, 0, "tick");
    now = 10.5;
    Console::removeExpiredMessages();
    writeAt(10.5, 0, "tick");
    EXPECT_EQ(deliveries, (std::vector<Delivery>{{0.0, 0, "tick"}, {10.5, 0, "tick"}}));
}

TEST_F(ConsoleTest, ErrorsNotifyAfterEveryMessageListener) {
    std::vector<std::string> calls;
    const auto first =
        Console::addMessageListener([&](const ConsoleMessage& m) { calls.push_back("first " + m.text); });
    const auto notification = Console::addNotificationListener([&](Console::NotificationType type) {
        calls.push_back("notified " + std::to_string(static_cast<int>(type)));
    });
    const auto second =
        Console::addMessageListener([&](const ConsoleMessage& m) { calls.push_back("second " + m.text); });
    const auto removed =
        Console::addMessageListener([&](const ConsoleMessage&) { calls.push_back("removed"); });
    // A listener removed before any write is never called.
    Console::removeMessageListener(removed);

    writeAt(0.0, 1, "a warning");
    writeAt(0.0, 2, "an error");
    Console::removeMessageListener(first);
    Console::removeMessageListener(second);
    Console::removeNotificationListener(notification);

    // The level 1 write brings no notification. The level 2 write brings one, of type 0, after
    // both message listeners have seen it.
    const std::vector<std::string> expected = {"first a warning", "second a warning", "first an error",
                                               "second an error", "notified 0"};
    EXPECT_EQ(calls, expected);
}

TEST_F(ConsoleTest, AListenerRemovedDuringDeliveryIsNotCalled) {
    int laterCalls = 0;
    Console::ListenerId later = 0;
    const auto remover =
        Console::addMessageListener([&](const ConsoleMessage&) { Console::removeMessageListener(later); });
    // Added after `remover`, so it comes later in the delivery order. `remover` removes it while
    // this same message is being delivered.
    later = Console::addMessageListener([&](const ConsoleMessage&) { ++laterCalls; });

    writeAt(0.0, 0, "hello");
    Console::removeMessageListener(remover);
    EXPECT_EQ(laterCalls, 0);
}

TEST_F(ConsoleTest, AMessageWrittenOnAnotherThreadArrivesOnTheMessageThreadWithItsStamp) {
    std::string stamp;
    bool onMessageThread = false;
    const auto probe = Console::addMessageListener([&](const ConsoleMessage& message) {
        if (message.text == "from a worker") {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            stamp = message.time;
        }
    });
    std::string writtenStamp;
    // The ConsoleMessage is built on the worker, so its time stamp is taken there. The listener
    // checks that the stamp arrives unchanged and in HH:MM:SS form.
    std::thread worker([&] {
        const ConsoleMessage message(1, "from a worker");
        writtenStamp = message.time;
        Console::write(message);
    });
    // Joining first ensures the write has been queued before settle() runs the message loop.
    worker.join();
    settle();
    Console::removeMessageListener(probe);

    EXPECT_TRUE(onMessageThread);
    EXPECT_EQ(stamp, writtenStamp);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d:\d\d:\d\d)"))) << stamp;
}

} // namespace
} // namespace quenlark::foundation
