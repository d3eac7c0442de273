#include "tests/plugins/instruments/support/InstrumentHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using instruments_testing::InstrumentHarness;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;

using TabulaOnMesa = GlTest;

// Notes 60 to 84 over the whole table, red to blue, full bands whatever the velocity.
void setRedToBlue(InstrumentHarness& rig) {
    rig.set("noteStart", {60});
    rig.set("noteEnd", {84});
    rig.set("brightnessStart", {0.0f});
    rig.set("brightnessEnd", {1.0f});
    rig.set("noteWidth", {1.0f});
    rig.set("opacity", {1.0f});
    rig.set("outputColorStart", {1.0f, 0.0f, 0.0f});
    rig.set("outputColorEnd", {0.0f, 0.0f, 1.0f});
}

} // namespace

TEST_F(TabulaOnMesa, ShowsTheTableAsStripesWithoutASidechain) {
    for (const int sidechainTrack : {-1, 0}) {
        SCOPED_TRACE(testing::Message() << "sidechain track " << sidechainTrack);
        InstrumentHarness rig("Tabula", 3);
        ASSERT_TRUE(rig.exists());
        setRedToBlue(rig);
        rig.set("sidechain", {sidechainTrack});
        rig.play({{60, 127}, {84, 127}});
        const auto target = makeFbo({256, 8});
        rig.renderFrame(target);
        EXPECT_TRUE(rig.instrument().getSidechains().empty());
        // Column x reads entry int(0.5 + (x + 0.5) / 256 * 2048): note 60 owns 0 to 81,
        // note 84 1966 to 2046.
        const auto left = pixelAt(target, 0, 4);
        EXPECT_GE(left.r, 250);
        EXPECT_LE(left.b, 5);
        EXPECT_EQ(left.a, 255);
        EXPECT_EQ(pixelAt(target, 9, 4).a, 255);
        EXPECT_EQ(pixelAt(target, 11, 4).a, 0);
        EXPECT_EQ(pixelAt(target, 128, 4).a, 0);
        const auto right = pixelAt(target, 250, 4);
        EXPECT_GE(right.b, 250);
        EXPECT_LE(right.r, 5);
        EXPECT_EQ(right.a, 255);
    }
}

TEST_F(TabulaOnMesa, DrawsNothingWithoutNotes) {
    InstrumentHarness rig("Tabula", 2);
    setRedToBlue(rig);
    const Rgba8 stale{9, 99, 199, 77};
    const auto target = makeFbo({32, 8}, stale);
    rig.renderFrame(target);
    EXPECT_EQ(pixelAt(target, 16, 4), stale);
}
