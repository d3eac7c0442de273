#include "tests/plugins/instruments/support/InstrumentHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using instruments_testing::InstrumentHarness;
using quenlark::foundation::live::TransportState;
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

// Note 72 owns the middle of the table (entries 983 to 1065); a mid-grey picture (luminance
// 0.502) reads entry 1028, a darker one (0.251) entry 514, where no band lies.
TEST_F(TabulaOnMesa, ASidechainPictureLooksUpTheTableByItsLuminance) {
    auto shown = [](int sidechainTrack, std::uint8_t grey, float brightnessMix) {
        InstrumentHarness rig("Tabula", 3);
        setRedToBlue(rig);
        rig.set("sidechain", {sidechainTrack});
        rig.set("sidechainBrightness", {1.0f});
        rig.set("sidechainSaturation", {1.0f});
        rig.set("brightnessMix", {brightnessMix});
        rig.play({{72, 127}});
        const auto picture = makeFbo({256, 8}, {grey, grey, grey, 255});
        const auto target = makeFbo({256, 8});
        rig.renderFrame(target, {}, {{quenlark::foundation::Symbol("sidechain"), picture}});
        return pixelAt(target, 128, 4); // the stripes show entry 1028 here
    };
    const auto entry = shown(-1, 0, 0.0f);
    ASSERT_EQ(entry.a, 255);
    EXPECT_GT(std::abs(int(entry.r) - int(entry.g)), 40); // a colour of the red-to-blue mix, not grey
    EXPECT_TRUE(quenlark::lumatrope::testing::nearColor(shown(3, 128, 0.0f), entry, 2));
    EXPECT_EQ(shown(3, 64, 0.0f), Rgba8(0, 0, 0, 0));
    // With the brightness taken from the picture the table's colour keeps its hue at the
    // picture's luminance.
    const auto lit = shown(3, 128, 1.0f);
    EXPECT_NEAR(0.299 * lit.r + 0.587 * lit.g + 0.114 * lit.b, 128.0, 3.0);
    EXPECT_GT(lit.r, lit.g + 40);
    EXPECT_GT(lit.b, lit.g + 40);
    EXPECT_EQ(lit.a, 255);
}

// "useMs" 0.7 counts as milliseconds for the newer instrument (a float of at least 0.5)
// but not for the older one, which reads it as the whole number 0: there the attack is the
// one in beats, 0.
TEST_F(TabulaOnMesa, UseMsOfPointSevenMeansMillisecondsOnlyForTheNewerTabula) {
    struct Case {
        int version;
        float useMs;
        bool stillRising;
    };
    for (const auto& c : {Case{3, 0.7f, true}, Case{1, 0.7f, false}, Case{1, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", useMs " << c.useMs);
        InstrumentHarness rig("Tabula", c.version);
        setRedToBlue(rig);
        rig.set("opacityLinkEnvelope", {1});
        rig.set("noteWidthLinkEnvelope", {0});
        rig.set("opacitySustain", {1.0f});
        rig.set("opacityPeak", {1.0f});
        rig.set("opacity<vel", {0.0f});
        rig.set("timeMult", {1.0f});
        rig.set("opacityAttackBeats", {0.0f});
        rig.set("opacityAttackMs", {1000.0f});
        rig.set("useMs", {c.useMs});
        const auto target = makeFbo({256, 8});
        rig.renderFrame(target); // the older instrument takes its parameters with the frame
        rig.play({{60, 127}});
        rig.renderFrame(target, TransportState(0, 120, 0.25, 0, false));
        const int alpha = pixelAt(target, 0, 4).a;
        if (c.stillRising) {
            EXPECT_GT(alpha, 0);
            EXPECT_LT(alpha, 200);
        } else {
            EXPECT_EQ(alpha, 255);
        }
    }
}
