/*
 * Tests logging setup. logging::initialize points spdlog's logger at a file and returns false when
 * it cannot open one, logging::flush makes records readable, and logging::shutdown in TearDown
 * resets everything before the next test. The cases cover the line format and level filter,
 * rotation that leaves only one backup, and the fallback to standard output with a warning on the
 * console.
 */
#include "foundation/diagnostics/Logging.h"

#include "foundation/diagnostics/Console.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quenlark::foundation {
namespace {

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::set<std::string> fileNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class LoggingTest : public ::testing::Test {
  protected:
    // Shuts logging down after every test so the next initialize starts without the previous file.
    void TearDown() override { logging::shutdown(); }

    testing::TemporaryFolder folder;
};

TEST_F(LoggingTest, WritesInfoLinesInTheLogFormatAndDropsDebug) {
    ASSERT_TRUE(logging::initialize(folder / "Log.txt"));
    spdlog::debug("a debug record");
    spdlog::info("Lumatrope {} ({}) launching", "2.1.9", "05477aeda");
    logging::flush();

    const auto text = contentsOf(folder / "Log.txt");
    EXPECT_EQ(text.find("debug record"), std::string::npos);
    // The whole file must be exactly one line: a bracketed timestamp with milliseconds, the level,
    // the formatted message and a CRLF ending. The debug record written before it must not appear.
    const std::regex line(
        R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[info\] Lumatrope 2\.1\.9 \(05477aeda\) launching\r\n$)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(LoggingTest, RotatesIntoExactlyOneBackup) {
    ASSERT_TRUE(logging::initialize(folder / "Log.txt"));
    // 12000 records of about 1000 bytes come to roughly 12 MB, more than two 5242880-byte files.
    // Rotation has therefore happened more than once, yet only Log.txt and Log.1.txt may remain.
    const std::string payload(1000, 'x');
    for (int record = 0; record < 12000; ++record)
        spdlog::info("{} {}", record, payload);
    logging::flush();

    EXPECT_EQ(fileNamesIn(folder.path()), (std::set<std::string>{"Log.txt", "Log.1.txt"}));
    EXPECT_LE(std::filesystem::file_size(folder / "Log.1.txt"), 5242880u);
}

TEST_F(LoggingTest, ALogThatCannotBeOpenedFallsBackToStandardOutput) {
    testing::MessageLoop loop;
    std::vector<ConsoleMessage> warnings;
    const auto listener =
        Console::addMessageListener([&](const ConsoleMessage& m) { warnings.push_back(m); });
    std::ofstream(folder / "file") << "not a folder";

    EXPECT_FALSE(logging::initialize(folder / "file" / "Log.txt"));
    ::testing::internal::CaptureStdout();
    spdlog::info("still logging");
    logging::flush();
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("still logging"), std::string::npos);

    // The warning comes through the console, so the message loop must run before it reaches the
    // listener. It is expected at level 1.
    ASSERT_TRUE(loop.runUntil([&] { return !warnings.empty(); }));
    EXPECT_EQ(warnings.front().level, 1);
    EXPECT_NE(warnings.front().text.find("log file could not be opened"), std::string::npos);
    Console::removeMessageListener(listener);
}

} // namespace
} // namespace quenlark::foundation
