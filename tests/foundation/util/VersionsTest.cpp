/*
 * Tests the version helpers. splitString drops only one trailing empty piece and keeps empty
 * pieces between delimiters. isVersionAtLeast compares dot-separated numbers piece by piece.
 * isSameMajorVersion compares the leading numbers.
 */
#include "foundation/util/Versions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quenlark::foundation;

namespace {

TEST(Versions, SplitStringReadsLikeLineReads) {
    using Pieces = std::vector<std::string>;
    // "1..2." gives three pieces: the empty piece between the dots is kept, and the one after the
    // last dot is not.
    EXPECT_EQ(splitString("1..2.", '.'), (Pieces{"1", "", "2"}));
    EXPECT_EQ(splitString("", '.'), Pieces{});
    EXPECT_EQ(splitString(".", '.'), (Pieces{""}));
    EXPECT_EQ(splitString(".a", '.'), (Pieces{"", "a"}));
    EXPECT_EQ(splitString("10.1.13", '.'), (Pieces{"10", "1", "13"}));
}

TEST(Versions, AtLeast) {
    struct Case {
        const char* minimum;
        const char* version;
        bool expected;
    };
    // Missing pieces count as zero, so "11.0" meets "11.0.0". Text after a number is ignored, as
    // in "2.3.2-beta". Overflowing or unreadable pieces fail, and comparison is numeric, so 10.1.9
    // is below 10.1.13.
    const std::vector<Case> cases = {
        {"1.2.3", "1.2.3", true},     {"1.2.3", "1.3", true},
        {"1.2.3", "2", true},         {"1.2.3", "1.2", false},
        {"1.2.3", "1.2.2", false},    {"1.2.3", "0.9.9", false},
        {"1.2.3", "x.1", false},      {"1.2", "1.2", true},
        {"11.0.0", "11.0", true},     {"11.0.0", "11.0.0.5", true},
        {"1.4.0", "2", true},         {"1.4.0", "2.x", true}, // a piece is read only when needed
        {"1.4.0", "1.x", false},      {"2.3.2", "2.3.2-beta", true},
        {"2.3.2", " 2.4", true},      {"2.3.2", "", false},
        {"", "2.3.2", false},         {"1.0.0", "99999999999.0", false},
        {"10.1.13", "10.1.9", false}, {"10.1.13", "10.1.20", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minimum) + " <= " + c.version);
        EXPECT_EQ(isVersionAtLeast(c.minimum, c.version), c.expected);
    }
}

TEST(Versions, SameMajor) {
    EXPECT_TRUE(isSameMajorVersion("2.1.9", "2.0"));
    EXPECT_TRUE(isSameMajorVersion("+2", "2-rc"));
    EXPECT_FALSE(isSameMajorVersion("3.0", "2.0"));
    EXPECT_FALSE(isSameMajorVersion("", "2"));
    // An unreadable major never matches, not even itself.
    EXPECT_FALSE(isSameMajorVersion("x", "x"));
}

} // namespace
