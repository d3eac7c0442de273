/*
 * Tests the crash reporter: its release name, its check of the product, consent stored in the
 * database folder, one active reporter per process, and crash reports. The crash tests fork a
 * child that installs a reporter with the given consent and raises SIGSEGV. The parent waits for
 * the child, then reads the "reports" subfolder of the database folder. Each test uses its own
 * TemporaryFolder as the database, so stored consent and reports do not carry over between tests.
 */
#include "foundation/diagnostics/CrashReporter.h"

#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace quenlark::foundation {
namespace {

CrashReporterOptions optionsFor(const std::filesystem::path& databaseFolder, int product = 0) {
    // Product defaults to 0. The tests show that 0 and 1 are accepted and 2 is refused.
    return {product, "2.1.9.293", databaseFolder};
}

std::vector<std::filesystem::path> reportsIn(const std::filesystem::path& databaseFolder) {
    std::vector<std::filesystem::path> reports;
    std::error_code error;
    // The error_code overload gives an empty list when "reports" does not exist, instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(databaseFolder / "reports", error))
        reports.push_back(entry.path());
    return reports;
}

// Crashes a child process that has a reporter installed with the given consent, and
// returns the signal that ended the child.
int crashChildWithConsent(const std::filesystem::path& databaseFolder, bool consent) {
    // The crash happens in a forked child, so only the child dies and its reporter is the only one
    // in that process.
    const pid_t child = fork();
    if (child == 0) {
        CrashReporter reporter(optionsFor(databaseFolder));
        reporter.setUserConsent(consent);
        raise(SIGSEGV);
        // Reached only if the signal did not end the child. _exit skips atexit handlers and
        // gtest's own cleanup, and the caller then sees 0 rather than a signal.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Returns 0 when the child exited normally instead of being killed by a signal.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(CrashReporter, NamesTheReleaseAndRefusesUnknownProducts) {
    testing::TemporaryFolder folder;
    EXPECT_EQ(CrashReporter::getReleaseName(optionsFor(folder.path())), "lumatrope@2.1.9.293");
    EXPECT_NO_THROW(CrashReporter::getReleaseName(optionsFor(folder.path(), 1)));

    try {
        CrashReporter::getReleaseName(optionsFor(folder.path(), 2));
        FAIL() << "product 2 accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown product for Sentry release name");
    }
    try {
        CrashReporter reporter(optionsFor(folder.path(), 2));
        FAIL() << "product 2 accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unknown product for Sentry configuration");
    }
}

TEST(CrashReporter, KeepsConsentInTheDatabaseFolder) {
    testing::TemporaryFolder folder;
    EXPECT_FALSE(CrashReporter::hasStoredConsent(folder.path()));
    {
        CrashReporter reporter(optionsFor(folder.path()));
        ASSERT_TRUE(reporter.isActive());
        reporter.setUserConsent(true);
    }
    EXPECT_TRUE(CrashReporter::hasStoredConsent(folder.path()));
    {
        CrashReporter reporter(optionsFor(folder.path(), 1));
        reporter.setUserConsent(false);
    }
    EXPECT_FALSE(CrashReporter::hasStoredConsent(folder.path()));
}

TEST(CrashReporter, AFolderThatCannotBeMadeLeavesTheReporterInactive) {
    testing::TemporaryFolder folder;
    // A plain file sits where the database folder's parent should be, so the folder cannot be
    // created.
    std::ofstream(folder / "file") << "not a folder";

    CrashReporter reporter(optionsFor(folder / "file" / "sentry"));
    EXPECT_FALSE(reporter.isActive());
    // Consent given to an inactive reporter still creates nothing on disk.
    reporter.setUserConsent(true);
    EXPECT_FALSE(std::filesystem::exists(folder / "file" / "sentry"));
}

TEST(CrashReporter, OnlyOneReporterIsActiveAtATime) {
    testing::TemporaryFolder folder;
    CrashReporter first(optionsFor(folder / "first"));
    CrashReporter second(optionsFor(folder / "second"));
    EXPECT_TRUE(first.isActive());
    // The first reporter keeps its place while it lives, and the second stays inactive.
    EXPECT_FALSE(second.isActive());
}

TEST(CrashReporter, ACrashWithConsentWritesOneReport) {
    testing::TemporaryFolder folder;
    EXPECT_EQ(crashChildWithConsent(folder.path(), true), SIGSEGV);

    const auto reports = reportsIn(folder.path());
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream report(reports.front());
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Release: lumatrope@2.1.9.293\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Signal: 11 (SIGSEGV)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Backtrace:\n"), std::string::npos) << text;
}

TEST(CrashReporter, ACrashWithoutConsentWritesNothing) {
    testing::TemporaryFolder folder;
    EXPECT_EQ(crashChildWithConsent(folder.path(), false), SIGSEGV);
    EXPECT_TRUE(reportsIn(folder.path()).empty());
}

} // namespace
} // namespace quenlark::foundation
