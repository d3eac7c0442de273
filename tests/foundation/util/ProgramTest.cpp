/*
 * Checks that the executable path is an absolute path to the running test binary's regular file,
 * and checks the fixed preferences name.
 */
#include "foundation/util/Program.h"

#include <gtest/gtest.h>

using namespace quenlark::foundation;

namespace {

TEST(Program, ExecutablePathNamesTheRunningProgramFile) {
    const auto path = getExecutablePath();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "foundation_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(Program, PreferencesName) {
    EXPECT_EQ(getPreferencesName(), "Settings");
}

} // namespace
