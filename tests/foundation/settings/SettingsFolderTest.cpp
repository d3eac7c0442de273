/*
 * Checks where settings live. With HOME pointed at a temporary folder, the default folder is
 * .config/Quenlark/<name> inside it, where the name is Lumatrope unless another is given. The
 * settings file, the log and the crash database are fixed names joined onto a given folder.
 */
#include "foundation/settings/SettingsFolder.h"

#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quenlark::foundation {
namespace {

// Points HOME at another folder for the life of the object.
class ScopedHome {
  public:
    explicit ScopedHome(const std::filesystem::path& home) {
        // Remembers HOME only when it is set, so the destructor can tell whether to restore it or
        // remove it.
        if (const char* current = std::getenv("HOME"))
            previous = current;
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        // Puts the environment back as it was, so later tests see their own HOME.
        if (previous)
            setenv("HOME", previous->c_str(), 1);
        else
            unsetenv("HOME");
    }

  private:
    std::optional<std::string> previous;
};

TEST(SettingsFolder, LivesInTheUsersConfigurationFolder) {
    testing::TemporaryFolder home;
    ScopedHome scopedHome(home.path());

    EXPECT_EQ(defaultSettingsFolder(), home / ".config/Quenlark/Lumatrope");
    EXPECT_EQ(defaultSettingsFolder("Other"), home / ".config/Quenlark/Other");
}

TEST(SettingsFolder, HoldsTheSettingsTheLogAndTheCrashDatabase) {
    // The folder is never created; only the joined paths are compared.
    const std::filesystem::path folder = "/some/folder";
    EXPECT_EQ(settingsFileIn(folder), "/some/folder/Lumatrope.cfg");
    EXPECT_EQ(logFileIn(folder), "/some/folder/Log.txt");
    EXPECT_EQ(crashDatabaseIn(folder), "/some/folder/sentry");
}

} // namespace
} // namespace quenlark::foundation
