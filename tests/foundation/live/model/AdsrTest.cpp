#include "foundation/live/model/Adsr.h"
#include "foundation/live/model/AdsrDeprecated.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;

namespace {

// A transport playing since clock 0 at the given tempo: song time equals clock time.
TransportState playingAt(double seconds, double tempo = 120.0) {
    return {0, tempo, seconds, seconds, true};
}

std::shared_ptr<Note> noteAt(double seconds, int velocity = 127, double tempo = 120.0) {
    return std::make_shared<Note>(60, velocity, playingAt(seconds, tempo));
}

// The middle of a step, clear of rounding at its edges.
double tick(int index) {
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
    adsr.process(playingAt(0.35));
    EXPECT_EQ(adsr.getStage(), Adsr::Attack) << "a second cycle";
    EXPECT_FALSE(adsr.isFinished());
    adsr.noteOff(playingAt(0.4));
    adsr.setTriggerMode(Adsr::Gated);
    adsr.process(playingAt(0.65));
    EXPECT_TRUE(adsr.isFinished()) << "ends with the release after the note-off; the mode stays";
}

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

TEST(Adsr, ATempoOfZeroKeepsTheTimeScale) {
    Adsr adsr;
    adsr.setAttack(1.0);
    adsr.noteOn(127, noteAt(0.0));
    const double value = adsr.process(playingAt(0.25, 0.0));
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(value, 0.5, 0.01) << "still one beat at 120";
}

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
    adsr.trigger(std::make_shared<Note>(60, 0, playingAt(3.0)));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(4.0)), 0.25f) << "falls from the level it had";
    EXPECT_FALSE(adsr.isFinished(playingAt(4.0)));
    EXPECT_TRUE(adsr.isFinished(playingAt(5.0)));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(5.5)), 0.0f);
}

TEST(AdsrDeprecated, MeasuresBeatsAndHoldsWhileStopped) {
    AdsrDeprecated adsr;
    adsr.attack = 2.0f; // beats
    adsr.trigger(noteAt(0.0, 127, 60.0));
    EXPECT_FLOAT_EQ(adsr.getValue(playingAt(1.0, 60.0)), 0.5f);
    EXPECT_FLOAT_EQ(adsr.getValue(TransportState(0, 60, 9.0, 1.0, false)), 0.5f) << "cached while stopped";
    AdsrDeprecated noDecay;
    noDecay.attack = 1.0f;
    noDecay.trigger(noteAt(0.0, 127, 60.0));
    EXPECT_FLOAT_EQ(noDecay.getValue(playingAt(1.0, 60.0)), 1.0f) << "decay 0 at the end of the attack";
}
