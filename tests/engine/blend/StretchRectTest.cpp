/*
 * Checks stretchRect's placement of a source frame inside a target, given as left, top, right and
 * bottom edges: each mode's expected rectangle is listed, modes outside 0 to 3 must match the
 * native, centred placement, and fitRect must equal stretchRect with StretchMode::Fit.
 */
#include "engine/blend/StretchRect.h"

#include <gtest/gtest.h>

namespace {

TEST(StretchRect, PlacesTheFrameByMode) {
    const struct {
        glm::vec2 source, target;
        int mode;
        glm::vec4 rect;
    } cases[] = {
        {{1920, 1080}, {1000, 1000}, 0, {0, 218.75f, 1000, 781.25f}},
        {{1920, 1080}, {1000, 1000}, 1, {-388.889f, 0, 1388.889f, 1000}},
        {{640, 480}, {1920, 1080}, 0, {240, 0, 1680, 1080}},
        {{640, 480}, {1920, 1080}, 1, {0, -180, 1920, 1260}},
        {{640, 480}, {1920, 1080}, 2, {0, 0, 1920, 1080}},
        {{640, 480}, {1920, 1080}, 3, {640, 300, 1280, 780}},
        // Outside 0..3: native, as the rotating pass places it.
        {{640, 480}, {1920, 1080}, 7, {640, 300, 1280, 780}},
        {{640, 480}, {1920, 1080}, -1, {640, 300, 1280, 780}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.mode);
        const auto rect = stretchRect(each.source, each.target, StretchMode(each.mode));
        // In the first case, 1920 x 1080 into 1000 x 1000 scales by 1000/1920 to a height of
        // 562.5, centred from 218.75 to 781.25.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rect[i], each.rect[i], 0.01f) << i;
    }
    EXPECT_EQ(fitRect({1920, 1080}, {1000, 1000}), stretchRect({1920, 1080}, {1000, 1000}, StretchMode::Fit));
}

} // namespace
