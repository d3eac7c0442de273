/*
 * Pins down wrapToRange, the clock-driven PhaseAccumulator and its two-component form
 * PhaseAccumulator2D, and addTurnedOffset. The tests show a value that grows as offset plus speed
 * times the clock time since an anchor time. The first use sets the anchor and a speed change
 * moves it, keeping the value reached. A wrap is applied only strictly outside the range, and it
 * restarts counting from the wrapped value. Non-finite inputs and non-finite sums leave the value
 * as it was. PhaseAccumulator2D splits a speed and direction into x and y components and wraps
 * inside a box turned by the wrap angle.
 */
#include "plugins/effects/generators/PhaseAccumulator.h"
#include "tests/foundation/live/support/StoppedTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using quenlark::foundation::testing::stoppedAt;

TEST(WrapToRange, WrapsIntoTheRangeAndKeepsMaxForExactNegativeMultiples) {
    struct Case {
        double value, min, max, expected;
    };
    // With range -128 to 128 (width 256): 300 gives 300 - 256 = 44, -256 gives 0, and -384 gives
    // 128 rather than -128. When min equals max the result is that bound.
    for (const Case c :
         {Case{-384, -128, 128, 128}, Case{-256, -128, 128, 0}, Case{5, 3, 3, 3}, Case{300, -128, 128, 44},
          Case{127.5, -128, 128, 127.5}, Case{-128, -128, 128, -128}}) {
        // The double and float overloads must give the same results.
        EXPECT_EQ(wrapToRange(c.value, c.min, c.max), c.expected) << c.value;
        EXPECT_EQ(
            wrapToRange(static_cast<float>(c.value), static_cast<float>(c.min), static_cast<float>(c.max)),
            static_cast<float>(c.expected))
            << c.value;
    }
}

TEST(PhaseAccumulator, CountsClockTimeFromItsFirstUseAndKeepsItsValueAcrossSpeedChanges) {
    PhaseAccumulator anchoredLate;
    anchoredLate.setSpeed(stoppedAt(10.0), 2.0);
    // Anchored at the first use, clock 10, so at 12.5 the value is 2 × 2.5 = 5.
    EXPECT_EQ(anchoredLate.getValue(stoppedAt(12.5)), 5.0);

    PhaseAccumulator changed;
    changed.setSpeed(stoppedAt(0.0), 2.0);
    // At 3 the value 2 × 3 = 6 becomes the offset and 3 the anchor; at 4 it is 6 + 0.5 × 1 = 6.5.
    changed.setSpeed(stoppedAt(3.0), 0.5);
    EXPECT_EQ(changed.getValue(stoppedAt(3.0)), 6.0);
    EXPECT_EQ(changed.getValue(stoppedAt(4.0)), 6.5);

    // Setting the same speed again does not re-anchor.
    changed.setSpeed(stoppedAt(9.0), 0.5);
    EXPECT_EQ(changed.getAnchorTime(), 3.0);
    EXPECT_EQ(changed.getOffset(), 6.0);

    PhaseAccumulator fresh;
    // The first read anchors at 1000 with value 0; one second later the value is 1, so the default
    // speed is 1.
    EXPECT_EQ(fresh.getValue(stoppedAt(1000.0)), 0.0);
    EXPECT_EQ(fresh.getValue(stoppedAt(1001.0)), 1.0);
}

TEST(PhaseAccumulator, WrapsOnlyStrictlyOutsideItsRangeAndRestartsThere) {
    PhaseAccumulator phase;
    phase.setWrap(128.0);
    EXPECT_EQ(phase.getValue(stoppedAt(0.0)), 0.0);
    // 128 is inside the range, so nothing wraps and the anchor stays at 0.
    EXPECT_EQ(phase.getValue(stoppedAt(128.0)), 128.0);
    EXPECT_EQ(phase.getAnchorTime(), 0.0);
    // 129 wraps to 129 - 256 = -127, which becomes the offset with 129 as the anchor, so at 130
    // the value is -126.
    EXPECT_EQ(phase.getValue(stoppedAt(129.0)), -127.0);
    EXPECT_EQ(phase.getOffset(), -127.0);
    EXPECT_EQ(phase.getAnchorTime(), 129.0);
    EXPECT_EQ(phase.getValue(stoppedAt(130.0)), -126.0);

    PhaseAccumulator backwards;
    backwards.setWrap(128.0);
    backwards.setSpeed(stoppedAt(0.0), -1.0);
    EXPECT_EQ(backwards.getValue(stoppedAt(128.0)), -128.0);
    // Going down, -128 is kept and -129 wraps to 127.
    EXPECT_EQ(backwards.getValue(stoppedAt(129.0)), 127.0);
}

TEST(PhaseAccumulator, IgnoresValuesThatAreNotFiniteAndKeepsCounting) {
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), infinity, -infinity}) {
        SCOPED_TRACE(bad);
        PhaseAccumulator phase;
        phase.setWrap(128.0);
        phase.setSpeed(stoppedAt(0.0), 2.0);
        // The bad speed and the bad restart are both dropped; speed 2 holds, so at 3 the value is
        // 2 × 3 = 6.
        phase.setSpeed(stoppedAt(1.0), bad);
        phase.restartAt(stoppedAt(2.0), bad);
        EXPECT_EQ(phase.getValue(stoppedAt(3.0)), 6.0);
        phase.setSpeed(stoppedAt(3.0), 1.0);
        // From offset 6 at 3, speed 1 gives 7 at 4.
        EXPECT_EQ(phase.getValue(stoppedAt(4.0)), 7.0);

        PhaseAccumulator2D drift;
        drift.getValue(stoppedAt(0.0));
        drift.setDirection(stoppedAt(0.0), 0.0);
        drift.setSpeed(stoppedAt(1.0), bad);
        drift.setDirection(stoppedAt(1.0), bad);
        // After the bad speed, direction and scale, the drift keeps speed 1 along direction 0 with
        // x scaled as before, so at 3 it is at (3, 0).
        drift.setScale(stoppedAt(1.0), {bad, 1.0});
        const auto value = drift.getValue(stoppedAt(3.0));
        EXPECT_EQ(value.x, 3.0);
        EXPECT_EQ(value.y, 0.0);
    }

    // A finite speed whose count leaves double range starts again from the last value.
    PhaseAccumulator runaway;
    // Ten seconds at the largest double overflows to infinity; the value stays at its last value 0
    // and the anchor moves to 10.
    runaway.setSpeed(stoppedAt(0.0), std::numeric_limits<double>::max());
    runaway.getValue(stoppedAt(0.0));
    EXPECT_EQ(runaway.getValue(stoppedAt(10.0)), 0.0);
    EXPECT_EQ(runaway.getAnchorTime(), 10.0);
}

TEST(AddTurnedOffset, TurnsAndScalesTheDeltaAndKeepsTheOffsetWhenTheSumIsNotFinite) {
    // The delta (2, 0) turned by a quarter turn is (0, 2), scaled by (1, 3) is (0, 6), and added
    // to (1, 1) gives (1, 7).
    const auto turned =
        addTurnedOffset({1.0f, 1.0f}, {2.0f, 0.0f}, std::numbers::pi_v<float> / 2.0f, {1.0f, 3.0f});
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 7.0f, 1e-6f);
    const float huge = std::numeric_limits<float>::max();
    // huge + huge overflows, so the offset (1, 2) comes back unchanged.
    EXPECT_EQ(addTurnedOffset({1.0f, 2.0f}, {huge, huge}, 0.0f, {huge, 1.0f}), glm::vec2(1.0f, 2.0f));
}

TEST(PhaseAccumulator2D, DriftsInItsDirectionScaledPerComponent) {
    PhaseAccumulator2D up;
    up.setDirection(stoppedAt(0.0), std::numbers::pi / 2.0);
    up.getValue(stoppedAt(0.0));
    const auto later = up.getValue(stoppedAt(3.0));
    EXPECT_NEAR(later.x, 0.0, 1e-12);
    // cos(pi/2) is not exactly 0 in double, so x moves a tiny amount, within 1e-12 over 3 seconds.
    EXPECT_NE(up.getX().getSpeed(), 0.0);
    EXPECT_DOUBLE_EQ(later.y, 3.0);

    PhaseAccumulator2D scaled;
    scaled.setScale(stoppedAt(0.0), {2.0, 0.5});
    scaled.setSpeed(stoppedAt(0.0), 1.0);
    scaled.setDirection(stoppedAt(0.0), std::numbers::pi / 4.0);
    // Each component runs at cos(pi/4) = √2/2 per second, giving √2 after 2 seconds; the scales
    // make that 2√2 for x and √2/2 for y.
    const auto value = scaled.getValue(stoppedAt(2.0));
    EXPECT_DOUBLE_EQ(value.x, 2.0 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(value.y, 0.5 * std::sqrt(2.0));
}

TEST(PhaseAccumulator2D, StaysInsideItsTurnedBoxAndRestartsBothComponentsAfterAWrap) {
    // The angle is computed in float and then widened, so it carries the float's rounding.
    const double angle = static_cast<double>(5.0f * std::numbers::pi_v<float> / 6.0f);
    const PhaseAccumulator2D::Pair halfWidths{256.0, 443.4052134754};
    PhaseAccumulator2D lattice;
    lattice.setWrap(halfWidths);
    lattice.setWrapAngle(angle);
    lattice.setSpeed(stoppedAt(0.0), 37.0);
    lattice.setDirection(stoppedAt(0.0), 0.3);
    bool wrapped = false;
    for (double t = 0.0; t < 120.0; t += 0.25) {
        const auto v = lattice.getValue(stoppedAt(t));
        // u and w are the value turned back by the wrap angle; they must stay within the
        // half-widths.
        const double u = v.x * std::cos(angle) + v.y * std::sin(angle);
        const double w = v.y * std::cos(angle) - v.x * std::sin(angle);
        EXPECT_LE(std::abs(u), halfWidths.x + 1e-9) << t;
        EXPECT_LE(std::abs(w), halfWidths.y + 1e-9) << t;
        // A wrap shows as the x anchor time equal to t; both components must then restart at t,
        // with offsets equal to the value just returned.
        if (t > 0.0 && lattice.getX().getAnchorTime() == t) {
            wrapped = true;
            EXPECT_EQ(lattice.getY().getAnchorTime(), t);
            EXPECT_EQ(lattice.getX().getOffset(), v.x);
            EXPECT_EQ(lattice.getY().getOffset(), v.y);
        }
    }
    EXPECT_TRUE(wrapped);

    // Inside the box the turn there and back changes nothing.
    PhaseAccumulator2D calm;
    calm.setWrap(halfWidths);
    calm.setWrapAngle(angle);
    calm.setSpeed(stoppedAt(0.0), 0.5);
    calm.getValue(stoppedAt(0.0));
    // Ten seconds at speed 0.5 covers 5 units, well inside the box, so the anchor stays at 0.
    calm.getValue(stoppedAt(10.0));
    EXPECT_EQ(calm.getX().getAnchorTime(), 0.0);
}

TEST(PhaseAccumulator2D, AZeroHalfWidthHoldsItsComponentAtZero) {
    PhaseAccumulator2D flat;
    flat.setWrap({128.0, 0.0});
    flat.setDirection(stoppedAt(0.0), std::numbers::pi / 4.0);
    flat.getValue(stoppedAt(0.0));
    const auto v = flat.getValue(stoppedAt(200.0));
    // x runs 200 × cos(pi/4) ≈ 141.4, past 128, and wraps to about -114.6; y, with half-width 0,
    // stays at 0.
    EXPECT_DOUBLE_EQ(v.x, wrapToRange(200.0 * std::cos(std::numbers::pi / 4.0), -128.0, 128.0));
    EXPECT_EQ(v.y, 0.0);
}

} // namespace
