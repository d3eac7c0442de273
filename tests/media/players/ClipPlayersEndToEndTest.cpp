// A track's players on the FFmpeg back end, reading a generated grey ramp (frame n has
// luma 16 + 3n, 25 frames a second) and converting on the headless context, ticked the
// way the engine ticks them.
#include "media/backend/VideoBackend.h"
#include "media/tracks/TrackPlayers.h"

#include "foundation/live/model/LiveState.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/FailingThreadCreation.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace quenlark::lumatrope {
namespace {

using foundation::live::ClipStatusPlaying;
using foundation::live::ClipStatusStopped;
using foundation::live::LiveState;
using foundation::live::TransportState;
using platform::media::testing::MediaFixtures;

constexpr double tempo = 120.0; // two beats a second
constexpr int framesPerSecond = 25;

// The song beat at which a clip started at beat 0 shows the middle of frame n.
float beatOfFrame(int n) {
    return static_cast<float>((n + 0.5) / framesPerSecond * tempo / 60.0);
}

class ClipPlayersEndToEndTest : public testing::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        ramp = MediaFixtures::get().ramp("H.264");
        ASSERT_FALSE(ramp.empty()) << "the ffmpeg tool could not make the ramp";
        backend = VideoBackend::create(0);
        players = std::make_unique<TrackPlayers>();
        track->setPlayingSlotIndex(-2);
    }
    void TearDown() override {
        players.reset();
        backend.reset();
    }

    // The ramp frame on screen, or nothing.
    std::optional<int> shownFrame() {
        auto texture = players->getTexture();
        if (!texture)
            return std::nullopt;
        const double luma = testing::lumaOfGrey(testing::meanColour(texture).r);
        return static_cast<int>(std::lround((luma - 16.0) / 3.0));
    }

    void tick(float beat) { players->update(track, TransportState(beat, tempo, 0.0, 0.0, true), 0.0f); }

    // Ticks at one beat until that frame shows; what showed last otherwise.
    std::optional<int> playUntil(float beat, std::optional<int> frame) {
        std::optional<int> shown;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            tick(beat);
            shown = shownFrame();
            if (shown == frame)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < giveUp);
        return shown;
    }

    // Ticks at one beat for a while; true when nothing showed all along.
    bool staysEmpty(float beat) {
        for (int i = 0; i < 50; ++i) {
            tick(beat);
            if (shownFrame())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return true;
    }

    std::shared_ptr<foundation::live::Clip> arrangementClip(uint64_t id, const std::string& path, float start,
                                                            float end) {
        auto clip = state.getOrCreateClip(id);
        clip->setFilePath(path);
        clip->setStartTime(start);
        clip->setEndTime(end);
        return clip;
    }

    foundation::testing::ConsoleRecorder console;
    std::filesystem::path ramp;
    std::unique_ptr<VideoBackend> backend;
    LiveState state;
    std::shared_ptr<foundation::live::Track> track = state.getOrCreateTrack(1);
    std::unique_ptr<TrackPlayers> players;
};

TEST_F(ClipPlayersEndToEndTest, ASessionLaunchShowsTheFirstFrameThenFollowsTheSong) {
    track->setClipSlots(state, {11});
    auto clip = state.getOrCreateClip(21);
    clip->setFilePath(ramp.string());
    state.getOrCreateClipSlot(11)->setClip(clip);
    clip->setStatus(ClipStatusPlaying, 0.0f);
    track->setPlayingSlotIndex(0);

    EXPECT_EQ(playUntil(0.0f, 0), 0);
    for (int n : {1, 6, 20, 45, 59})
        EXPECT_EQ(playUntil(beatOfFrame(n), n), n);
    EXPECT_TRUE(staysEmpty(beatOfFrame(70))) << "past the movie's end";
}

TEST_F(ClipPlayersEndToEndTest, AClipLaunchedWhenNoThreadIsLeftShowsNothingAndTheShowGoesOn) {
    track->setClipSlots(state, {11, 12});
    auto clip = state.getOrCreateClip(21);
    clip->setFilePath(ramp.string());
    state.getOrCreateClipSlot(11)->setClip(clip);
    clip->setStatus(ClipStatusStopped, 0.0f);
    tick(0.0f); // the slot's asset is made

    clip->setStatus(ClipStatusPlaying, 0.0f);
    track->setPlayingSlotIndex(0);
    {
        const platform::media::testing::FailingThreadCreation noThreads;
        tick(0.0f);
        EXPECT_FALSE(shownFrame());
    }
    EXPECT_TRUE(staysEmpty(beatOfFrame(1)));
    EXPECT_EQ(console.count(2, "No thread left to read " + ramp.string()), 1);

    // Another clip launched once threads are back plays.
    auto next = state.getOrCreateClip(22);
    next->setFilePath(MediaFixtures::get().ramp("HEVC").string());
    state.getOrCreateClipSlot(12)->setClip(next);
    clip->setStatus(ClipStatusStopped, 0.0f);
    next->setStatus(ClipStatusPlaying, 0.0f);
    track->setPlayingSlotIndex(1);
    EXPECT_EQ(playUntil(beatOfFrame(6), 6), 6);
}

TEST_F(ClipPlayersEndToEndTest, AnArrangementClipShowsFromItsStartBeat) {
    track->setArrangementClips(state, {31});
    arrangementClip(31, ramp.string(), 8.0f, 16.0f);
    track->setPlayingSlotIndex(-1);

    EXPECT_TRUE(staysEmpty(4.0f));
    EXPECT_TRUE(staysEmpty(7.9f));
    EXPECT_EQ(playUntil(8.0f, 0), 0);
    EXPECT_EQ(playUntil(8.0f + beatOfFrame(12), 12), 12);
    EXPECT_TRUE(staysEmpty(14.0f)) << "three seconds into a movie of 2.4";
}

TEST_F(ClipPlayersEndToEndTest, AnArrangementClipThatCannotBeOpenedShowsNothing) {
    const auto tone = MediaFixtures::get().audioOnly();
    track->setArrangementClips(state, {31, 32});
    arrangementClip(31, ramp.string(), 0.0f, 4.0f);
    arrangementClip(32, tone.string(), 4.0f, 8.0f);
    track->setPlayingSlotIndex(-1);

    EXPECT_EQ(playUntil(beatOfFrame(10), 10), 10);
    // The previous clip's last frame may stay while the file opens, as it does while a
    // good clip's first frame decodes; not once the file is found unreadable.
    EXPECT_EQ(playUntil(5.0f, std::nullopt), std::nullopt);
    EXPECT_TRUE(staysEmpty(5.0f)) << "not the previous clip's last frame";
    EXPECT_EQ(console.count(2, "No suitable decoder found for " + tone.string()), 1);
}

} // namespace
} // namespace quenlark::lumatrope
