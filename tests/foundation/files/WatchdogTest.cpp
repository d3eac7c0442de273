/*
 * Tests Watchdog, which polls the modification times of watched paths and runs callbacks on the
 * message thread. The fixture writes a file to watch. Each step lets a whole poll finish with
 * waitForNextPoll and then runs the message loop, so that callbacks are delivered before the
 * counts are checked. Changes are made by moving the file's last-write time, not by waiting.
 * Watchdog::shutdown in the destructor stops the polling, so the next test starts without
 * watchers.
 */
#include "foundation/files/Watchdog.h"

#include "foundation/diagnostics/Console.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace quenlark::foundation {
namespace {

using namespace std::chrono_literals;

class WatchdogTest : public ::testing::Test {
  protected:
    WatchdogTest() { std::ofstream(file) << "void main() {}"; }
    ~WatchdogTest() override { Watchdog::shutdown(); }

    // A callback that counts its calls and checks where they run.
    Watchdog::Callback counter(int& calls) {
        // Captures `calls` by reference, so the int must outlive the watch.
        return [this, &calls](const std::filesystem::path& path) {
            EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
            EXPECT_EQ(path, file);
            ++calls;
        };
    }

    void moveTime(std::filesystem::file_time_type::duration offset) {
        // Moves the time relative to its current value, so a negative offset puts it into the
        // past.
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + offset);
    }

    // Lets a whole poll run, then delivers what it triggered.
    void pollAndDeliver() {
        Watchdog::waitForNextPoll();
        ASSERT_TRUE(loop.runPending());
    }

    testing::MessageLoop loop;
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder / "shader.fs";
};

TEST_F(WatchdogTest, CallsBackOncePerChangeSeenByAPoll) {
    int calls = 0;
    Watchdog::watch(file, counter(calls));
    pollAndDeliver();
    // The first poll only records the time. Two moves before one poll give one call, a change of
    // 300 ms is seen, and an older time also counts as a change.
    EXPECT_EQ(calls, 0) << "the first poll only remembers the time";

    moveTime(1s);
    moveTime(1s);
    pollAndDeliver();
    EXPECT_EQ(calls, 1) << "two changes before one poll";

    moveTime(300ms);
    pollAndDeliver();
    EXPECT_EQ(calls, 2) << "a change within the same second";

    moveTime(-100s);
    pollAndDeliver();
    EXPECT_EQ(calls, 3) << "a file restored with an older time";

    pollAndDeliver();
    EXPECT_EQ(calls, 3) << "no change";
}

TEST_F(WatchdogTest, UnwatchRemovesEveryWatcherOfThePath) {
    int calls = 0;
    Watchdog::watch(file, counter(calls));
    Watchdog::watch(file, counter(calls));
    pollAndDeliver();
    moveTime(1s);
    pollAndDeliver();
    EXPECT_EQ(calls, 2);

    // Unwatching a path that was never watched is expected to be harmless.
    Watchdog::unwatch(folder / "never watched");
    Watchdog::unwatch(file);
    moveTime(1s);
    pollAndDeliver();
    EXPECT_EQ(calls, 2);
}

TEST_F(WatchdogTest, WarnsWhileAPathIsMissingAndCallsBackWhenItReturns) {
    std::vector<ConsoleMessage> warnings;
    const auto listener = Console::addMessageListener([&](const ConsoleMessage& message) {
        if (message.text.find(file.string()) != std::string::npos)
            warnings.push_back(message);
    });
    int calls = 0;
    Watchdog::watch(file, counter(calls));
    pollAndDeliver();

    std::filesystem::remove(file);
    pollAndDeliver();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.front().level, 1);
    // Level 1 warning, and no callback while the path is missing.
    EXPECT_EQ(warnings.front().text, "Path " + file.string() + " disappeared...");
    EXPECT_EQ(calls, 0);

    std::ofstream(file) << "void main() { }";
    // The time is moved by 10 s so that the recreated file's time differs from the remembered one.
    moveTime(10s);
    pollAndDeliver();
    EXPECT_EQ(calls, 1);
    Console::removeMessageListener(listener);
}

TEST_F(WatchdogTest, RefusesMissingPathsAndEmptyCallbacksAfterStartingToPoll) {
    Watchdog::shutdown();
    try {
        Watchdog::watch(folder / "missing.fs", [](const std::filesystem::path&) {});
        FAIL() << "a missing path was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to find file or directory at: " + (folder / "missing.fs").string());
    }
    // The watch was refused, yet polling has started.
    EXPECT_TRUE(Watchdog::isRunning());

    try {
        Watchdog::watch(file, {});
        FAIL() << "an empty callback was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Watcher constructed with empty callback");
    }
}

TEST_F(WatchdogTest, ACallbackMayUnwatchItsOwnPath) {
    int calls = 0;
    Watchdog::watch(file, [&](const std::filesystem::path& path) {
        ++calls;
        // The callback unwatches its own path, so the later changes bring no call.
        Watchdog::unwatch(path);
    });
    pollAndDeliver();
    moveTime(1s);
    pollAndDeliver();
    moveTime(1s);
    pollAndDeliver();
    EXPECT_EQ(calls, 1);
}

TEST_F(WatchdogTest, SurvivesAFileVanishingAndReturningWhilePolled) {
    int calls = 0;
    Watchdog::watch(file, counter(calls));
    // The folder is watched too. The storm thread removes and rewrites the file while polls run,
    // and the test expects only that polling survives and then stops on shutdown.
    Watchdog::watch(folder.path(), [](const std::filesystem::path&) {});
    std::atomic<bool> stop = false;
    std::thread storm([&] {
        while (!stop) {
            std::filesystem::remove(file);
            std::ofstream(file) << "again";
        }
    });
    for (int poll = 0; poll < 4; ++poll)
        pollAndDeliver();
    stop = true;
    storm.join();

    Watchdog::shutdown();
    EXPECT_FALSE(Watchdog::isRunning());
}

} // namespace
} // namespace quenlark::foundation
