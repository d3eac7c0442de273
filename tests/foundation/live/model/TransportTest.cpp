/*
 * Checks Transport and its TransportState snapshots against a FakeClock that the tests move by
 * hand. It covers the defaults of a new transport, the beat derived from the compensated clock
 * while playing, song time that runs only while playing, and the clock offset kept from the last
 * ten reported times. It also checks how launch quantization names map to beats and the fallback
 * for tempos of zero or below.
 */
#include "foundation/live/model/Transport.h"
#include "foundation/util/TimeSource.h"

#include "tests/foundation/live/support/FakeClock.h"

#include <gtest/gtest.h>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;

namespace {

struct TransportFixture : ::testing::Test {
    // The clock starts at 1000, the time a fresh state reports, and tests write clock->time
    // directly.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1000.0);
    Transport transport{clock};
};

} // namespace

TEST_F(TransportFixture, ANewTransportStandsAtBeatZero) {
    const auto state = transport.getTransportState();
    EXPECT_EQ(state.getBeat(), 0.0f);
    EXPECT_EQ(state.getTempo(), 120.0f);
    EXPECT_FALSE(state.isPlaying());
    EXPECT_EQ(state.getSongTime(), 0.0);
    EXPECT_EQ(state.getTime(), 1000.0);
    EXPECT_EQ(transport.getLaunchQuantization(), 4.0f);
    EXPECT_EQ(transport.getSignatureNumerator(), 4);
    EXPECT_EQ(transport.getSignatureDenominator(), 4);
}

TEST_F(TransportFixture, BeatFollowsTheCompensatedClockWhilePlaying) {
    transport.setPlaying(true);
    // Started at 10; at 12 plus FakeClock::compensationSeconds, 2 seconds at 120 bpm give 4 beats,
    // so the compensation is taken off before counting.
    transport.setStartTime(10.0);
    clock->time = 12.0 + FakeClock::compensationSeconds;
    EXPECT_FLOAT_EQ(transport.getTransportState().getBeat(), 4.0f);
    // Before the start time the beat clamps to 0.
    clock->time = 9.0;
    EXPECT_EQ(transport.getTransportState().getBeat(), 0.0f) << "never negative";
    transport.setPlaying(false);
    // Once stopped, the beat is the stored beat at stop, whatever the clock says.
    transport.setBeatAtStop(7.5f);
    EXPECT_EQ(transport.getTransportState().getBeat(), 7.5f);
}

TEST_F(TransportFixture, SongTimeStandsStillWhileStopped) {
    // Playing from 100 to 110 adds 10, the 20 stopped seconds add nothing, and 130 to 135 adds 5,
    // giving 15.
    clock->time = 100.0;
    transport.setPlaying(true);
    EXPECT_EQ(transport.getTransportState().getSongTime(), 0.0);
    clock->time = 110.0;
    transport.setPlaying(false);
    clock->time = 130.0;
    EXPECT_EQ(transport.getTransportState().getSongTime(), 10.0);
    transport.setPlaying(true);
    clock->time = 135.0;
    EXPECT_EQ(transport.getTransportState().getSongTime(), 15.0);
}

TEST(TransportClockOffset, FollowsTheLastTenReportsAndIgnoresOutliers) {
    double now = 500.0;
    ScopedTimeSource time([&] { return now; });
    // Each sample is the local time minus the wanted offset, so the estimate should come back as
    // that offset.
    auto offsetAfter = [&](std::initializer_list<double> offsets) {
        Transport fresh;
        for (double offset : offsets)
            fresh.addClockOffsetSample(static_cast<float>(now - offset));
        return fresh.getClockOffset();
    };
    EXPECT_DOUBLE_EQ(offsetAfter({1.0}), 1.0);
    EXPECT_DOUBLE_EQ(offsetAfter({1.0, 1.0, 1.0}), 1.0);
    // The mean is 1.4; the ones lie 0.4 off and the 5 lies 3.6 off, three times the spread of
    // about 1.2, so the 5 is dropped and the ones give 1.
    EXPECT_DOUBLE_EQ(offsetAfter({1, 1, 1, 1, 1, 1, 1, 1, 1, 5}), 1.0) << "the late packet is left out";
    // The mean is 2 and both samples lie 1 off, so both are kept and average 2.
    EXPECT_DOUBLE_EQ(offsetAfter({1.0, 3.0}), 2.0) << "both within two deviations";
}

TEST(TransportClockOffset, TheEleventhSamplePushesOutTheFirst) {
    double now = 500.0;
    ScopedTimeSource time([&] { return now; });
    Transport transport;
    // Offset 9 comes first, then ten samples of 2; the eleventh sample pushes out the 9, leaving
    // only 2s.
    transport.addClockOffsetSample(static_cast<float>(now - 9.0));
    for (int i = 0; i < 10; ++i)
        transport.addClockOffsetSample(static_cast<float>(now - 2.0));
    EXPECT_DOUBLE_EQ(transport.getClockOffset(), 2.0);
    // toLocalTime adds the offset: 40 + 2.
    EXPECT_DOUBLE_EQ(transport.toLocalTime(40.0), 42.0);
}

TEST(LaunchQuantization, MapsLiveNamesToBeats) {
    // A bar counts four beats and a triplet two thirds of its straight value, as in 2 × 2/3 = 1.5
    // for q_half_triplet; names the map does not hold give 0.
    const std::pair<const char*, float> table[] = {
        {"q_8_bars", 32.0f},
        {"q_4_bars", 16.0f},
        {"q_2_bars", 8.0f},
        {"q_bar", 4.0f},
        {"q_half", 2.0f},
        {"q_half_triplet", 1.5f},
        {"q_quarter", 1.0f},
        {"q_quarter_triplet", 0.75f},
        {"q_eighth", 0.5f},
        {"q_eight_triplet", 1.0f / 3},
        {"q_sixteenth", 0.25f},
        {"q_sixtenth_triplet", 1.0f / 6},
        {"q_thirtysecond", 0.125f},
        {"q_eighth_triplet", 0.0f},
        {"none", 0.0f},
        {"", 0.0f},
    };
    for (const auto& [name, beats] : table)
        EXPECT_FLOAT_EQ(launchQuantizationFromName(name), beats) << name;
}

TEST(TransportStateTiming, SecondsPerBeatNeverDividesByZero) {
    // Seconds per beat is 60 / tempo; a tempo of 0 or below falls back to 0.5, the 120 bpm value.
    EXPECT_DOUBLE_EQ(TransportState(0, 120, 0, 0, false).getSecondsPerBeat(), 0.5);
    EXPECT_DOUBLE_EQ(TransportState(0, 60, 0, 0, false).getSecondsPerBeat(), 1.0);
    EXPECT_DOUBLE_EQ(TransportState(0, 0, 0, 0, false).getSecondsPerBeat(), 0.5);
    EXPECT_DOUBLE_EQ(TransportState(0, -5, 0, 0, false).getSecondsPerBeat(), 0.5);
}
