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

TEST_F(TabulaOnMesa, OlderTabulaAlwaysDrawsAndIsOpaqueOverASidechain) {
    const Rgba8 stale{9, 99, 199, 77};
    {
        InstrumentHarness rig("Tabula", 1);
        ASSERT_TRUE(rig.exists());
        const auto target = makeFbo({32, 8}, stale);
        rig.renderFrame(target);
        EXPECT_EQ(pixelAt(target, 16, 4), Rgba8(0, 0, 0, 0));
    }
    {
        InstrumentHarness rig("Tabula", 1);
        rig.set("sidechains", {3, quenlark::foundation::Symbol("Post FX")});
        const auto grey = makeFbo({32, 8}, {128, 128, 128, 255});
        const auto target = makeFbo({32, 8}, stale);
        rig.renderFrame(target, {}, {{quenlark::foundation::Symbol("gradientTex"), grey}});
        EXPECT_EQ(pixelAt(target, 16, 4), Rgba8(0, 0, 0, 255));
    }
}

// Opacity 2 acts as 1; a voice weighs 1.27 times its envelope, so the band is full.
TEST_F(TabulaOnMesa, OlderTabulaPremultipliesItsStripes) {
    InstrumentHarness rig("Tabula", 1);
    setRedToBlue(rig);
    rig.set("opacity", {2.0f});
    rig.set("opacityLinkEnvelope", {0});
    rig.set("noteWidthLinkEnvelope", {0});
    rig.set("opacity<vel", {100.0f});
    rig.set("noteWidth<vel", {0.0f});
    rig.set("sidechains", {0, quenlark::foundation::Symbol("Post FX")});
    const auto target = makeFbo({256, 8});
    rig.renderFrame(target);
    rig.play({{60, 64}});
    rig.renderFrame(target);
    EXPECT_TRUE(rig.instrument().getSidechains().empty());
    // Velocity 64 of 127 at full velocity response: weight 0.504 x 1.27 = 0.64.
    const auto left = pixelAt(target, 0, 4);
    EXPECT_NEAR(left.a, 163, 2);
    EXPECT_NEAR(left.r, 163, 3);
    EXPECT_EQ(pixelAt(target, 128, 4).a, 0);
}
