// The file time a clip shows at a song position, and which arrangement clip is shown.
#include "media/players/ClipFileTime.h"
#include "media/players/ArrangementClipAt.h"

#include "foundation/live/model/LiveState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quenlark::lumatrope {
namespace {

using foundation::live::Clip;
using foundation::live::LiveState;
using foundation::live::TransportState;

// Used both as an input and, in expected, as the marker for a result that is not finite.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct FileTimeCase {
    const char* what;
    bool warped;
    bool looping;
    float startMarker;
    float loopStart;
    float loopEnd;
    float startTime;
    float beat;
    float tempo;
    float expected; // NaN: the file time is not finite
};

// Warped clips have markers placing beat b at file second b, so the file time is the
// position handed to the markers.
const FileTimeCase fileTimeCases[] = {
    {"warped loop, inside", true, true, 0.0f, 4.0f, 8.0f, 0.0f, 7.5f, 90.0f, 7.5f},
    {"warped loop, at the loop end", true, true, 0.0f, 4.0f, 8.0f, 0.0f, 8.0f, 90.0f, 4.0f},
    {"warped loop, past the loop end", true, true, 0.0f, 4.0f, 8.0f, 0.0f, 9.0f, 90.0f, 5.0f},
    {"warped, not looping", true, false, 0.0f, 4.0f, 8.0f, 0.0f, 9.0f, 90.0f, 9.0f},
    {"warped, from its start time", true, true, 1.0f, 4.0f, 8.0f, 16.0f, 18.5f, 90.0f, 3.5f},
    {"warped, before its start", true, true, 1.0f, 4.0f, 8.0f, 16.0f, 10.0f, 90.0f, 1.0f},
    {"warped, loop of no length", true, true, 0.0f, 4.0f, 4.0f, 0.0f, 9.0f, 90.0f, 9.0f},
    {"warped, loop end before its start", true, true, 0.0f, 8.0f, 4.0f, 0.0f, 9.0f, 90.0f, 9.0f},
    {"unwarped, two beats at 120", false, false, 2.0f, 0.0f, 1.0f, 4.0f, 6.0f, 120.0f, 3.0f},
    {"unwarped, never wrapped", false, true, 2.0f, 0.0f, 1.0f, 4.0f, 10.0f, 120.0f, 5.0f},
    {"unwarped, before its start", false, false, 2.0f, 0.0f, 1.0f, 4.0f, 0.0f, 120.0f, 2.0f},
    {"unwarped, tempo 0", false, false, 2.0f, 0.0f, 1.0f, 4.0f, 6.0f, 0.0f, 2.0f},
    {"unwarped, negative tempo", false, false, 2.0f, 0.0f, 1.0f, 4.0f, 6.0f, -120.0f, 2.0f},
    {"NaN song position", false, false, 2.0f, 0.0f, 1.0f, 4.0f, nan, 120.0f, nan},
    {"warped, NaN start marker", true, true, nan, 4.0f, 8.0f, 0.0f, 9.0f, 120.0f, nan},
};

// The same clip 1 is reused, and every field is set on each pass, so no case carries settings into
// the next.
TEST(ClipFileTimeTest, FileTimesOfWarpedAndUnwarpedClips) {
    LiveState state;
    for (const auto& c : fileTimeCases) {
        auto clip = state.getOrCreateClip(1);
        clip->setLooping(c.looping);
        clip->setStartMarker(c.startMarker);
        clip->setLoopStart(c.loopStart);
        clip->setLoopEnd(c.loopEnd);
        clip->setStartTime(c.startTime);
        clip->setWarping(c.warped);
        clip->setWarpMarkers({0.0f, 0.0f, 10.0f, 10.0f});
        // For example, "warped loop, past the loop end": beat 9 is one beat past loop end 8, so it
        // wraps to 4 + 1 = 5. For "unwarped, two beats at 120": beat 6 minus start 4 is 2 beats,
        // which at 120 is 1 second, plus start marker 2 gives 3. Before the start, or at a tempo
        // of zero or below, the result is the start marker.
        const float time = getClipFileTime(*clip, TransportState(c.beat, c.tempo, 0.0, 0.0, true));
        // NaN never compares equal to itself, so those cases check only that the result is not
        // finite.
        if (std::isnan(c.expected))
            EXPECT_FALSE(std::isfinite(time)) << c.what;
        else
            EXPECT_FLOAT_EQ(time, c.expected) << c.what;
    }
}

// One second is 10,000,000 units, so 3.0 gives 30,000,000. 1.5e-7 gives 1.5 units, which truncates
// to 1.
TEST(ClipFileTimeTest, MediaTimesAreTruncatedFromAFloatProduct) {
    EXPECT_EQ(toMediaTime(3.0f), 30'000'000);
    EXPECT_EQ(toMediaTime(1.5e-7f), 1) << "truncated, not rounded";
    EXPECT_EQ(toMediaTime(0.0f), 0);
}

// Clips cover beats 0 to 4, 4 to 8 and 6 to 12. Beat 4 yields the first clip and beat 8 the
// second, so clip ends count as covered and the earlier clip in the list wins. Muting the second
// makes beat 6 fall to the third clip. Beats 12.5 and -1 lie outside every clip and give null.
TEST(ArrangementClipAtTest, TheFirstUnmutedClipCoveringTheBeat) {
    LiveState state;
    auto track = state.getOrCreateTrack(1);
    track->setArrangementClips(state, {11, 12, 13});
    auto first = state.getOrCreateClip(11), second = state.getOrCreateClip(12),
         third = state.getOrCreateClip(13);
    first->setStartTime(0.0f);
    first->setEndTime(4.0f);
    second->setStartTime(4.0f);
    second->setEndTime(8.0f);
    third->setStartTime(6.0f);
    third->setEndTime(12.0f);

    const struct {
        float beat;
        bool secondMuted;
        std::shared_ptr<Clip> expected;
    } cases[] = {
        {0.0f, false, first}, {4.0f, false, first}, {6.0f, false, second},   {8.0f, false, second},
        {6.0f, true, third},  {8.5f, false, third}, {12.5f, false, nullptr}, {-1.0f, false, nullptr},
    };
    for (const auto& c : cases) {
        // Set on every case, so the mute from one case never leaks into the next.
        second->setMuted(c.secondMuted);
        EXPECT_EQ(arrangementClipAt(*track, c.beat), c.expected)
            << "beat " << c.beat << (c.secondMuted ? ", second muted" : "");
    }
}

} // namespace
} // namespace quenlark::lumatrope
