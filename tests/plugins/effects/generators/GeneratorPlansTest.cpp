/*
 * Checks the render plans of the Lava, Voronoi and wavvy generators on a recording renderer, along
 * with the standalone helpers in voronoi_lattice and wavvyPhaseSpeed. Recorded builds a 64 x 36
 * source and target plus the harness. Tests either read uniforms straight after construction,
 * before any frame, or call frame(seconds), which clears events and renders at a stopped transport
 * at that time. Drift tests render at 0 s first and then later, and compare what the shader
 * receives with the distance expected.
 */
#include "plugins/effects/generators/VoronoiLattice.h"
#include "plugins/effects/generators/Wavvy.h"
#include "tests/foundation/live/support/StoppedTransport.h"
#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using effects_testing::EffectHarness;
using effects_testing::makeRecordedFbo;
using effects_testing::ParamSetting;
using effects_testing::RecordingRenderer;
using effects_testing::RenderEvent;
using quenlark::foundation::testing::stoppedAt;
using Kind = RenderEvent::Kind;
using Values = std::vector<quenlark::foundation::live::DeviceParamValue>;

// A generator of the registry on the recording renderer, rendered from a 64 x 36 source.
struct Recorded {
    // The buffers come from the recording renderer so that their ids match those in events; the
    // constructor renders no frame itself.
    Recorded(const std::string& deviceClass, int version, const std::vector<ParamSetting>& settings = {}) {
        source = makeRecordedFbo(renderer, {64, 36}, true);
        target = makeRecordedFbo(renderer, {64, 36}, true);
        harness = std::make_unique<EffectHarness>(deviceClass, version, settings);
    }
    // Events are cleared first, so copiedOnly and uniform then see only this frame.
    void frame(double seconds) {
        renderer.clearEvents();
        harness->renderFrame(source, target, {}, stoppedAt(seconds));
    }
    // A plain copy means no draw at all and exactly one blit, whose source is the source buffer.
    bool copiedOnly() const {
        const auto blits = renderer.eventsOf(Kind::Blit);
        return renderer.eventsOf(Kind::Draw).empty() && blits.size() == 1 &&
               blits[0].otherFbo == RecordingRenderer::idOf(source);
    }
    template <typename T>
    T uniform(const std::string& pass, const std::string& name) const {
        return renderer.lastUniformAs<T>(pass, name);
    }

    RecordingRenderer renderer;
    std::shared_ptr<quenlark::lumatrope::Fbo> source;
    std::shared_ptr<quenlark::lumatrope::Fbo> target;
    std::unique_ptr<EffectHarness> harness;
};

// Eight values, the first two 5 and the rest 0; the Lava tests pass them as
// scaleAngleOffsetAnchor.
const Values unitScale{5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// uSquarish follows edge and ripple: (1, 1) gives 0.7, (1, 0) gives 1 and (0.5, 0) gives 0.5.
// uRipple is ripple squared, and colour range 0 leaves both colour multipliers at 1.
TEST(LavaPlan, ListenersMapColourRangeAndEdgeAndRipple) {
    struct Case {
        float edge, ripple, squarish;
    };
    for (const Case c : {Case{1.0f, 1.0f, 0.7f}, Case{1.0f, 0.0f, 1.0f}, Case{0.5f, 0.0f, 0.5f}}) {
        Recorded lava("Lava", 2, {{"edge", {c.edge}}, {"ripple", {c.ripple}}});
        EXPECT_FLOAT_EQ(lava.uniform<float>("Lava.frag", "uSquarish"), c.squarish)
            << c.edge << " " << c.ripple;
        EXPECT_FLOAT_EQ(lava.uniform<float>("Lava.frag", "uRipple"), c.ripple * c.ripple);
    }
    Recorded neutral("Lava", 2, {{"colorRange", {0.0f}}});
    EXPECT_EQ(neutral.uniform<float>("Lava.frag", "uHueDeviationBrightnessMult"), 1.0f);
    EXPECT_EQ(neutral.uniform<float>("Lava.frag", "uColorRangeSaturation"), 1.0f);
}

// dryWet 0 copies, but 0.001 already draws.
TEST(LavaPlan, CopiesOnlyAtDryWetZeroAndSplitsItsDriftOnA1024Grid) {
    Recorded dry("Lava", 2, {{"dryWet", {0.0f}}, {"scaleAngleOffsetAnchor", unitScale}});
    dry.frame(1.0);
    EXPECT_TRUE(dry.copiedOnly());
    Recorded barely("Lava", 2, {{"dryWet", {0.001f}}, {"scaleAngleOffsetAnchor", unitScale}});
    barely.frame(1.0);
    EXPECT_FALSE(barely.copiedOnly());

    // Flow at rest, move along x at 1 unit per second (scale 1, speed 8): -56 after 200 s.
    Recorded lava("Lava", 2,
                  {{"dryWet", {1.0f}},
                   {"scaleAngleOffsetAnchor", unitScale},
                   {"moveSpeed", {8.0f}},
                   {"moveAngle", {-90.0f}},
                   {"flowSpeed", {0.0f}}});
    lava.frame(0.0);
    lava.frame(200.3);
    // The drift is split so that big holds whole multiples of 1/1024 and small the rest scaled by
    // 1024. For -55.7, -55.7 × 1024 = -57036.8, so big.x = -57037 / 1024 and small.x = 0.2.
    const auto big = lava.uniform<glm::vec2>("Lava.frag", "uMovementProgressBig");
    const auto small = lava.uniform<glm::vec2>("Lava.frag", "uMovementProgressSmall");
    EXPECT_NEAR(big.x + small.x / 1024.0f, -55.7f, 1e-4f);
    EXPECT_EQ(big.x * 1024.0f, std::floor(big.x * 1024.0f));
    EXPECT_GE(small.x, 0.0f);
    EXPECT_LT(small.x, 1.0f);
    EXPECT_NEAR(big.y + small.y / 1024.0f, 0.0f, 1e-4f);
    // With flowSpeed 0, the flow progress stays at zero.
    EXPECT_EQ(lava.uniform<glm::vec2>("Lava.frag", "uFlowProgress"), glm::vec2(0.0f));
}

// With the same values, version 1 sends anchor x 0.2 and version 2 sends -0.2. The offset
// compensation less 1 flips from -0.1 to 0.1.
TEST(LavaPlan, OffsetAndAnchorMoveOppositeWaysFromVersion2) {
    const Values shifted{5.0f, 5.0f, 0.0f, 0.3f, 0.0f, 0.2f, 0.0f};
    Recorded first("Lava", 1, {{"scaleAngleOffsetAnchor", shifted}});
    Recorded second("Lava", 2, {{"scaleAngleOffsetAnchor", shifted}});
    EXPECT_FLOAT_EQ(first.uniform<glm::vec2>("Lava.frag", "uAnchor").x, 0.2f);
    EXPECT_FLOAT_EQ(second.uniform<glm::vec2>("Lava.frag", "uAnchor").x, -0.2f);
    const auto one = first.uniform<glm::vec2>("Lava.frag", "uOffsetCompensation") - glm::vec2(1.0f);
    const auto two = second.uniform<glm::vec2>("Lava.frag", "uOffsetCompensation") - glm::vec2(1.0f);
    EXPECT_NEAR(one.x, -0.1f, 1e-6f);
    EXPECT_NEAR(two.x, 0.1f, 1e-6f);
}

// seedScaleStretch(1, false).x is 1 / 15^0.8 ≈ 0.1146, and at 0 the stretch is (1, 1).
// roundnessUniform(2) is 0.6.
TEST(VoronoiPlan, SeedScaleStretchFeatherInfluenceAndRoundness) {
    EXPECT_EQ(voronoi_lattice::seedScaleStretch(0.0f, false), glm::vec2(1.0f, 1.0f));
    EXPECT_NEAR(voronoi_lattice::seedScaleStretch(1.0f, false).x, 1.0f / std::pow(15.0f, 0.8f), 1e-5f);
    EXPECT_NEAR(voronoi_lattice::seedScaleStretch(-1.0f, false).y,
                1.0f / std::pow(std::pow(15.0f, 0.83f * 0.8f), 1.3f), 1e-5f);
    EXPECT_EQ(voronoi_lattice::featherInfluence(1.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(voronoi_lattice::roundnessUniform(2.0f), 0.6f);
}

// Version 3 draws the polygonal pass in mode 0 and the circular one in mode 1. Version 2 treats
// mode -1 as circular. Version 1 draws its deprecated shader even at dryWet 0. Without a scale
// setting, versions 1 and 3 copy, and version 3 also copies at dryWet 0.
TEST(VoronoiPlan, DrawsTheShapeOfItsModeAndCopiesWithoutScaleOrAtDryWetZero) {
    struct Case {
        int version;
        int mode;
        float dryWet;
        bool withScale;
        const char* drawn;
    };
    const Values scale{10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (const Case c : {Case{3, 0, 1.0f, true, "Voronoi_2_polygonal.frag"},
                         Case{3, 1, 1.0f, true, "Voronoi_2_circular.frag"},
                         Case{2, -1, 1.0f, true, "Voronoi_2_circular.frag"}, Case{3, 0, 0.0f, true, nullptr},
                         Case{3, 1, 1.0f, false, nullptr}, Case{1, 2, 0.0f, true, "DeprecatedVoronoi.frag"},
                         Case{1, 0, 1.0f, false, nullptr}}) {
        // Version 1 calls its scale parameter scaleAngleOffsetAnchor, while later versions call it
        // scaleRotationOffsetAnchor.
        const char* scaleName = c.version == 1 ? "scaleAngleOffsetAnchor" : "scaleRotationOffsetAnchor";
        std::vector<ParamSetting> settings{{"mode", {c.mode}}, {"dryWet", {c.dryWet}}};
        if (c.withScale)
            settings.push_back({scaleName, scale});
        Recorded voronoi("Voronoi", c.version, settings);
        voronoi.frame(1.0);
        const auto draws = voronoi.renderer.eventsOf(Kind::Draw);
        if (c.drawn == nullptr) {
            EXPECT_TRUE(voronoi.copiedOnly()) << c.version << " " << c.mode;
        } else {
            ASSERT_EQ(draws.size(), 1u) << c.version << " " << c.mode;
            EXPECT_EQ(draws[0].pass, c.drawn);
        }
    }
    // The pass that is not drawn still follows its bindings.
    Recorded both("Voronoi", 3, {{"mode", {1}}, {"fill", {0.25f}}});
    // No frame is rendered, so these values come from construction. Both passes get uFill, though
    // mode 1 draws only the circular one.
    EXPECT_EQ(both.uniform<float>("Voronoi_2_polygonal.frag", "uFill"), 0.25f);
    EXPECT_EQ(both.uniform<float>("Voronoi_2_circular.frag", "uFill"), 0.25f);
}

TEST(VoronoiPlan, AnchorSignFlipsFromVersion3AndTheDriftStaysInsideTheLatticeBox) {
    const Values anchored{10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f};
    Recorded two("Voronoi", 2, {{"scaleRotationOffsetAnchor", anchored}});
    Recorded three("Voronoi", 3, {{"scaleRotationOffsetAnchor", anchored}});
    // The same anchor 0.5 arrives as -0.5 from version 3 on.
    EXPECT_EQ(two.uniform<glm::vec2>("Voronoi_2_polygonal.frag", "uAnchor").x, 0.5f);
    EXPECT_EQ(three.uniform<glm::vec2>("Voronoi_2_polygonal.frag", "uAnchor").x, -0.5f);

    Recorded drifting("Voronoi", 3,
                      {{"scaleRotationOffsetAnchor", anchored}, {"moveSpeed", {40.0f}}, {"dryWet", {1.0f}}});
    drifting.frame(0.0);
    // Even after 5000 s at moveSpeed 40, the two bounds, 514 and 1026, must hold.
    for (const double t : {10.0, 100.0, 1000.0, 5000.0}) {
        drifting.frame(t);
        const auto big = drifting.uniform<glm::vec2>("Voronoi_2_polygonal.frag", "uOffsetBig");
        // The offset arrives turned by the wrap angle: its lattice index stays in the box.
        EXPECT_LE(std::abs(big.x + 0.57735f * big.y), 2.0f * 256.0f + 2.0f) << t;
        EXPECT_LE(std::abs(1.1547f * big.y), 2.0f * 512.0f + 2.0f) << t;
    }
}

TEST(WavvyPlan, SpeedsDirectionsAndVersionRules) {
    // wavvyPhaseSpeed(-1) is -5, but wavvyPhaseSpeed(-0.06) is about -0.124 rather than -0.3, so
    // the speed is not linear in its input.
    EXPECT_DOUBLE_EQ(wavvyPhaseSpeed(-1.0f), -5.0);
    EXPECT_NEAR(wavvyPhaseSpeed(-1.0f * 0.06f), -0.124, 5e-4);

    // Phase speed 5 per second: after 2 s the progress is 10, the second progress 170.
    Recorded first("wavvy", 1, {{"motion", {1.0f}}, {"amount", {0.0f}}});
    first.frame(0.0);
    first.frame(2.0);
    // Version 1 still draws at amount 0.
    EXPECT_FALSE(first.copiedOnly());
    EXPECT_FLOAT_EQ(first.uniform<float>("DeprecatedWavvy.frag", "progressX"), 10.0f);
    EXPECT_FLOAT_EQ(first.uniform<float>("DeprecatedWavvy.frag", "progressY"), 170.0f);

    // Angle 0 drifts along x on versions 2 and 3, and along -y on version 4.
    struct Case {
        int version;
        const char* pass;
        glm::vec2 direction;
    };
    for (const Case c :
         {Case{2, "DeprecatedWavvy_2.frag", {1.0f, 0.0f}}, Case{3, "DeprecatedWavvy_3.frag", {1.0f, 0.0f}},
          Case{4, "wavvy_4.frag", {0.0f, -1.0f}}}) {
        Recorded wavvy("wavvy", c.version,
                       {{"angle", {0.0f}}, {"movement", {1.0f}}, {"scale", {1.0f}}, {"amount", {0.5f}}});
        wavvy.frame(0.0);
        wavvy.frame(1.0);
        // Dividing by the drift's length compares only its direction, whatever the speed.
        const glm::vec2 drift{wavvy.uniform<float>(c.pass, "xmove"), wavvy.uniform<float>(c.pass, "ymove")};
        EXPECT_NEAR(drift.x / glm::length(drift), c.direction.x, 1e-5f) << c.version;
        EXPECT_NEAR(drift.y / glm::length(drift), c.direction.y, 1e-5f) << c.version;
    }

    // Version 4 takes its shape from "edge" only; amount 0 copies.
    Recorded fourth("wavvy", 4, {{"shape", {0.7f}}, {"edge", {0.2f}}, {"amount", {0.5f}}});
    fourth.frame(1.0);
    // Version 4 sends edge 0.2 as uEdge, and the shape setting 0.7 does not reach it.
    EXPECT_EQ(fourth.uniform<float>("wavvy_4.frag", "uEdge"), 0.2f);
    Recorded still("wavvy", 4, {{"amount", {0.0f}}});
    still.frame(1.0);
    // Unlike version 1 above, version 4 copies at amount 0.
    EXPECT_TRUE(still.copiedOnly());
}

} // namespace
