/*
 * Tests hasExtension against space-separated extension lists, where a name counts only as a whole
 * entry.
 */
#include "platform/gl/ExtensionList.h"

#include <gtest/gtest.h>

namespace quenlark::platform::gl {
namespace {

// One list and whether "GLX_EXT_swap_control" should be found in it.
struct ExtensionCase {
    const char* list;
    bool found;
};

TEST(ExtensionListTest, FindsTheNameOnlyAsAWholeWord) {
    // Longer names sharing the name as a prefix or suffix, doubled or trailing spaces, and empty
    // or all-space lists.
    const ExtensionCase cases[] = {
        {"GLX_EXT_swap_control", true},
        {"GLX_EXT_swap_control_tear", false},
        {"", false},
        {"   ", false},
        {"GLX_ARB_create_context GLX_EXT_swap_control GLX_SGI_swap_control", true},
        {"GLX_ARB_create_context  GLX_EXT_swap_control ", true},
        {"XGLX_EXT_swap_control GLX_EXT_swap_control_tear", false},
        {"GLX_EXT_swap_contro", false},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(hasExtension(testCase.list, "GLX_EXT_swap_control"), testCase.found)
            << '"' << testCase.list << '"';
}

TEST(ExtensionListTest, AnEmptyNameIsNeverFound) {
    // The gap between the two spaces is an empty entry, yet it still does not match.
    EXPECT_FALSE(hasExtension("A  B", ""));
}

} // namespace
} // namespace quenlark::platform::gl
