/*
 * Tests for the stepped envelope Adsr and the older AdsrDeprecated, driven by hand-built
 * TransportState values instead of a running transport. Each test sets stage times and levels,
 * sends a note-on, then calls process with later transports and checks the stage, the finished
 * flag and the level. The later tests check that a single call across a long stretch reaches the
 * same state as many 60 Hz frames.
 */
#include "foundation/live/model/Adsr.h"
#include "foundation/live/model/AdsrDeprecated.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;

namespace {

// A transport playing since clock 0 at the given tempo: song time equals clock time.
TransportState playingAt(double seconds, double tempo = 120.0) {
    // The values in order are beat 0, tempo, clock, song time and the playing flag; clock and song
    // time get the same value.
    return {0, tempo, seconds, seconds, true};
}

std::shared_ptr<Note> noteAt(double seconds, int velocity = 127, double tempo = 120.0) {
    return std::make_shared<Note>(60, velocity, playingAt(seconds, tempo));
}

// The middle of a step, clear of rounding at its edges.
double tick(int index) {
    // Half a step past the step's start, so rounding cannot push the time into a neighbouring
    // step.
    return (index + 0.5) / Adsr::ticksPerSecond;
}

} // namespace

TEST(Adsr, AnAttackOfZeroStartsAtThePeak) {
    Adsr adsr;
    adsr.setPeakLevel(0.8);
    adsr.setSustainLevel(0.5);
    adsr.setDecay(1.0);
    adsr.noteOn(127, noteAt(0.0));
    EXPECT_DOUBLE_EQ(adsr.process(playingAt(0.0)), 0.8);
}

// One beat at 120 bpm is 0.5 s: the stage is still Decay at tick(121) and Sustain by tick(123),
// and at tick(62) the level is about half-way from 1 to the sustain of 0.
TEST(Adsr, ADecayOfOneBeatAt120TakesHalfASecond) {
    Adsr adsr;
    adsr.setSustainLevel(0.0);
    adsr.setDecay(1.0); // beats
    adsr.noteOn(127, noteAt(0.0));
    adsr.process(playingAt(tick(2)));
    EXPECT_EQ(adsr.getStage(), Adsr::Decay);
    const double halfWay = adsr.process(playingAt(tick(62)));
    EXPECT_NEAR(halfWay, 0.5, 0.01);
    adsr.process(playingAt(tick(121)));
    EXPECT_EQ(adsr.getStage(), Adsr::Decay) << "120 ticks of decay";
    adsr.process(playingAt(tick(123)));
    EXPECT_EQ(adsr.getStage(), Adsr::Sustain);
}

TEST(Adsr, GatedModeSustainsUntilNoteOffThenReleases) {
    Adsr adsr;
    adsr.setTimeInSeconds(true);
    adsr.setSustainLevel(0.6);
    adsr.setDecay(0.1);
    adsr.setRelease(0.1);
    adsr.noteOn(127, noteAt(0.0));
    EXPECT_DOUBLE_EQ(adsr.process(playingAt(1.0)), 0.6);
    EXPECT_EQ(adsr.getStage(), Adsr::Sustain);
    adsr.noteOff(playingAt(1.0));
    const double releasing = adsr.process(playingAt(1.05));
    EXPECT_EQ(adsr.getStage(), Adsr::Release);
    EXPECT_NEAR(releasing, 0.6 * (1.0 - 11.0 / 24.0), 1e-9) << "11 of 24 release steps";
    // 1.2 s is past the 0.1 s release, so this call already returns the final level, 0 here.
    EXPECT_DOUBLE_EQ(adsr.process(playingAt(1.2)), 0.0) << "the finishing call gives the final level";
    EXPECT_TRUE(adsr.isFinished());
    EXPECT_DOUBLE_EQ(adsr.process(playingAt(1.3)), 0.0);
}

TEST(Adsr, OneShotModeReleasesFromSustainAndIgnoresNoteOff) {
    Adsr adsr;
    adsr.setTimeInSeconds(true);
    adsr.setTriggerMode(Adsr::OneShot);
    adsr.setSustainLevel(0.5);
    adsr.setFinalLevel(0.25);
    adsr.setDecay(0.1);
    adsr.setRelease(0.1);
    adsr.noteOn(127, noteAt(0.0));
    // One-shot ignores this note-off; the 0.1 s decay then hands straight to the release, which
    // ends at the final level 0.25 by 0.5 s.
    adsr.noteOff(playingAt(0.01));
    adsr.process(playingAt(0.05));
    EXPECT_EQ(adsr.getStage(), Adsr::Decay) << "the note-off does not start the release";
    adsr.process(playingAt(0.15));
    EXPECT_EQ(adsr.getStage(), Adsr::Release) << "decay goes straight into release";
    EXPECT_DOUBLE_EQ(adsr.process(playingAt(0.5)), 0.25);
    EXPECT_TRUE(adsr.isFinished());
}

TEST(Adsr, LoopingModeRepeatsUntilReleased) {
    Adsr adsr;
    adsr.setTimeInSeconds(true);
    adsr.setTriggerMode(Adsr::Looping);
    adsr.setAttack(0.1);
    adsr.setDecay(0.1);
    adsr.setRelease(0.1);
    adsr.noteOn(127, noteAt(0.0));
    // A loop of attack, decay and release lasts 0.3 s, so 0.35 s falls into the second attack.
    adsr.process(playingAt(0.35));
    EXPECT_EQ(adsr.getStage(), Adsr::Attack) << "a second cycle";
    EXPECT_FALSE(adsr.isFinished());
    adsr.noteOff(playingAt(0.4));
    adsr.setTriggerMode(Adsr::Gated);
    adsr.process(playingAt(0.65));
    EXPECT_TRUE(adsr.isFinished()) << "ends with the release after the note-off; the mode stays";
}

// The stopped transport's clock jumps to 5.0 s but its song time stays at 0.5 s, and the level
// must not move.
TEST(Adsr, HoldsWhileTheTransportStands) {
    Adsr adsr;
    adsr.setTimeInSeconds(true);
    adsr.setAttack(1.0);
    adsr.noteOn(127, noteAt(0.0));
    const double level = adsr.process(playingAt(0.5));
    EXPECT_DOUBLE_EQ(adsr.process(TransportState(0, 120, 5.0, 0.5, false)), level);
}

TEST(Adsr, VelocityScalesTheOutputByItsAmount) {
    struct Case {
        int velocity;
        double amount, value;
    };
    // Each case is velocity, amount and expected level, with peak and sustain 0.7: amount 1 scales
    // by velocity/127, -1 by its inverse, 0 ignores velocity, and velocity 0 at amount 0.5 gives
    // half the peak, 0.35.
    const Case cases[] = {{127, 1.0, 0.7}, {0, 1.0, 0.0},   {127, -1.0, 0.0}, {0, -1.0, 0.7},
                          {0, 0.0, 0.7},   {127, 0.0, 0.7}, {0, 0.5, 0.35}};
    for (const auto& c : cases) {
        Adsr adsr;
        adsr.setPeakLevel(0.7);
        adsr.setSustainLevel(0.7);
        adsr.setVelocityAmount(c.amount);
        adsr.noteOn(c.velocity, noteAt(0.0));
        adsr.process(playingAt(0.0));
        EXPECT_NEAR(adsr.getValue(), c.value, 1e-9) << c.velocity << " " << c.amount;
    }
    Adsr disabled;
    disabled.setEnabled(false);
    disabled.noteOn(0, noteAt(0.0));
    EXPECT_DOUBLE_EQ(disabled.process(playingAt(1.0)), 1.0);
    EXPECT_DOUBLE_EQ(disabled.getValue(), 0.0) << "the velocity factor alone";
}

// The note is struck at 120 bpm, so the one-beat attack lasts 0.5 s and 0.25 s is half-way,
// although this transport reports tempo 0.
TEST(Adsr, ATempoOfZeroKeepsTheTimeScale) {
    Adsr adsr;
    adsr.setAttack(1.0);
    adsr.noteOn(127, noteAt(0.0));
    const double value = adsr.process(playingAt(0.25, 0.0));
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(value, 0.5, 0.01) << "still one beat at 120";
}

// Attack, decay and release of 0.1 s (24 ticks each), sustain 0.6, final level 0.25.
Adsr envelopeIn(int mode) {
    Adsr adsr;
    adsr.setTimeInSeconds(true);
    adsr.setTriggerMode(mode);
    adsr.setAttack(0.1);
    adsr.setDecay(0.1);
    adsr.setRelease(0.1);
    adsr.setSustainLevel(0.6);
    adsr.setFinalLevel(0.25);
    adsr.noteOn(127, noteAt(0.0));
    return adsr;
}

// However long the stretch since the last step, one call catches up at once, with the
// state the steps one by one would reach.
TEST(Adsr, CatchesUpAcrossAnyStretchAtOnce) {
    // In looping mode, loops + tick(12) is half-way up an attack (0.5) and loops + tick(36)
    // half-way down the decay from 1 to 0.6 (0.8).
    const double loops = 300000.0; // a whole number of 0.3 s loops
    struct Case {
        const char* name;
        int mode;
        double noteOff; // none when negative
        double at;
        int stage;
        bool finished;
        double value;
    };
    // 1e30 s is past any step count: the held gated envelope must still sit in Sustain and the
    // one-shot at its final level.
    const Case cases[] = {
        {"gated, held", Adsr::Gated, -1, loops + tick(12), Adsr::Sustain, false, 0.6},
        {"gated, held past any count", Adsr::Gated, -1, 1e30, Adsr::Sustain, false, 0.6},
        {"gated, released", Adsr::Gated, loops, loops + 1.0, Adsr::Release, true, 0.25},
        {"one-shot, past any count", Adsr::OneShot, -1, 1e30, Adsr::Release, true, 0.25},
        {"looping, half-way up an attack", Adsr::Looping, -1, loops + tick(12), Adsr::Attack, false, 0.5},
        {"looping, half-way down a decay", Adsr::Looping, -1, loops + tick(36), Adsr::Decay, false, 0.8},
        {"looping, released", Adsr::Looping, loops + 0.2, loops + 1.0, Adsr::Release, true, 0.25},
    };
    for (const auto& c : cases) {
        Adsr adsr = envelopeIn(c.mode);
        if (c.noteOff >= 0.0)
            adsr.noteOff(playingAt(c.noteOff));
        const double value = adsr.process(playingAt(c.at));
        EXPECT_EQ(adsr.getStage(), c.stage) << c.name;
        EXPECT_EQ(adsr.isFinished(), c.finished) << c.name;
        EXPECT_NEAR(value, c.value, 1e-9) << c.name;
    }
    Adsr looping = envelopeIn(Adsr::Looping);
    EXPECT_TRUE(std::isfinite(looping.process(playingAt(1e30))));
    EXPECT_FALSE(looping.isFinished());
}

// Each mode runs frame by frame at 60 Hz and, at each checkpoint, is compared with a fresh
// envelope given only the last framed time; the checkpoints straddle the note-off at 7.3 s.
TEST(Adsr, OneLongStepEqualsManyFrames) {
    const double checkpoints[] = {0.05, 0.31, 2.0, 7.29, 7.35, 10.0};
    for (int mode : {Adsr::Gated, Adsr::OneShot, Adsr::Looping}) {
        Adsr framed = envelopeIn(mode);
        framed.setDecay(0.13);
        framed.setRelease(0.07);
        framed.noteOff(playingAt(7.3));
        double frame = 0.0;
        for (double checkpoint : checkpoints) {
            double framedValue = 0.0;
            for (; frame <= checkpoint; frame += 1.0 / 60.0)
                framedValue = framed.process(playingAt(frame));
            Adsr jumped = envelopeIn(mode);
            jumped.setDecay(0.13);
            jumped.setRelease(0.07);
            jumped.noteOff(playingAt(7.3));
            // The frame loop leaves frame one step past the last processed time, so one frame is
            // taken back to give both envelopes the same time.
            const double jumpedValue = jumped.process(playingAt(frame - 1.0 / 60.0));
            EXPECT_EQ(jumped.getStage(), framed.getStage()) << mode << " at " << checkpoint;
            EXPECT_EQ(jumped.isFinished(), framed.isFinished()) << mode << " at " << checkpoint;
            // Levels are compared only while the envelope still runs.
            if (!framed.isFinished()) {
                EXPECT_NEAR(jumpedValue, framedValue, 1e-9) << mode << " at " << checkpoint;
            }
        }
    }
}

// With attack and decay of 1 s, sustain 0.5 and release 2 s, 0.5 s is half the attack (0.5), 1.5 s
// is half the decay from 1 to 0.5 (0.75), and 3 s is in the sustain.
TEST(AdsrDeprecated, RunsItsLinearStages) {
    AdsrDeprecated adsr;
    adsr.timeInSeconds = true;
    adsr.attack = 1.0f;
    adsr.decay = 1.0f;
    adsr.sustain = 0.5f;
    adsr.release = 2.0f;
    EXPECT_TRUE(adsr.isFinished(playingAt(0.0)));
    adsr.trigger(noteAt(0.0));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(0.5)), 0.5f);
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(1.5)), 0.75f);
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(3.0)), 0.5f);
    EXPECT_FALSE(adsr.isFinished(playingAt(3.0)));
    // A velocity-0 note acts as the note-off: the release falls from 0.5 and after 1 of its 2 s
    // reaches 0.25, ending by 5 s.
    adsr.trigger(std::make_shared<Note>(60, 0, playingAt(3.0)));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(4.0)), 0.25f) << "falls from the level it had";
    EXPECT_FALSE(adsr.isFinished(playingAt(4.0)));
    EXPECT_TRUE(adsr.isFinished(playingAt(5.0)));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(5.5)), 0.0f);
}

// Without timeInSeconds the times are beats: at 60 bpm the two-beat attack lasts 2 s, so 1 s is
// half-way.
TEST(AdsrDeprecated, MeasuresBeatsAndHoldsWhileStopped) {
    AdsrDeprecated adsr;
    adsr.attack = 2.0f; // beats
    adsr.trigger(noteAt(0.0, 127, 60.0));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(1.0, 60.0)), 0.5f);
    EXPECT_FLOAT_EQ(adsr.getValue(TransportState(0, 60, 9.0, 1.0, false)), 0.5f) << "cached while stopped";
    // With decay left at 0, the level at the end of the attack is the full 1.
    AdsrDeprecated noDecay;
    noDecay.attack = 1.0f;
    noDecay.trigger(noteAt(0.0, 127, 60.0));
    EXPECT_FLOAT_EQ(noDecay.getValue(playingAt(1.0, 60.0)), 1.0f) << "decay 0 at the end of the attack";
}
