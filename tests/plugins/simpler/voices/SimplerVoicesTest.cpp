// The sampler's voices on a hand-driven transport: rates, the classic loop wrap, one-shot
// fades and slices, read through a provider that records what it was asked for.
#include "plugins/simpler/voices/SimplerClassicVoice.h"
#include "plugins/simpler/voices/SimplerFadingVoice.h"
#include "tests/plugins/simpler/support/FakeTexture.h"

#include <gtest/gtest.h>

#include <limits>

namespace quenlark::lumatrope {
namespace {

class RecordingProvider : public SimplerTextureProvider {
  public:
    void reset() override { ++resets; }
    std::shared_ptr<Texture> getTexture(double time, int frameIndex, double rate, glm::ivec2,
                                        const TransportState&) override {
        lastTime = time;
        lastFrame = frameIndex;
        lastRate = rate;
        return texture;
    }

    std::shared_ptr<Texture> texture = testing::makeFakeTexture();
    int resets = 0;
    double lastTime = -1.0;
    int lastFrame = -1;
    double lastRate = -1.0;
};

// The transport at a clock time, stopped (song time stands still) or playing.
TransportState transportAt(double clock, bool playing = false, double tempo = 120.0) {
    // The fourth argument follows the clock only while playing; a stopped transport keeps it at 0.
    return TransportState(0.0, tempo, clock, playing ? clock : 0.0, playing);
}

std::shared_ptr<Note> noteAt(int number, int velocity, double clock, bool playing = false) {
    return std::make_shared<Note>(number, velocity, transportAt(clock, playing));
}

// Read by these tests as unwarped, 120 bpm, frames 0 to 100 at 25 per second: 100 / 25 gives the
// four seconds.
const SimplerTiming fourSecondRegion{false, 120.0f, 0, 100, 25.0f};

TEST(SimplerVoicesTest, RatesFollowPitchOrTempoAndStopWithTheTransport) {
    auto note = noteAt(61, 100, 0.0);
    // Note 61 is one semitone above 60. The exact comparison passes only if the rate comes back as
    // the six-decimal 1.059463, not 2^(1/12) = 1.05946309...
    EXPECT_EQ(rateAndPosition(*note, transportAt(1.0), fourSecondRegion, true).rate, 1.059463);
    // With the last argument false, pitch is ignored and the rate stays 1.
    EXPECT_EQ(rateAndPosition(*note, transportAt(1.0), fourSecondRegion, false).rate, 1.0);
    const SimplerTiming warped{true, 60.0f, 0, 100, 25.0f};
    // Warped at a file bpm of 60 under a tempo of 120: rate 120 / 60 = 2, so after 1 s the
    // position is 2 s.
    const auto playhead = rateAndPosition(*note, transportAt(1.0, false, 120.0), warped, true);
    EXPECT_EQ(playhead.rate, 2.0);
    EXPECT_EQ(playhead.position, 2.0);

    // The note starts on a playing transport and is then read on a stopped one.
    auto playedNote = noteAt(60, 100, 0.0, true);
    const auto stopped = rateAndPosition(*playedNote, transportAt(1.0), fourSecondRegion, true);
    EXPECT_EQ(stopped.rate, 0.0) << "a note seen playing reports rate 0 once the transport stops";
}

TEST(SimplerVoicesTest, ClassicLoopWrapsOnceAndKeepsTheOvershoot) {
    auto provider = std::make_shared<RecordingProvider>();
    SimplerClassicVoice voice(provider);
    voice.setTiming(fourSecondRegion);
    // The loop runs from half to all of the region, which is 2 s to 4 s of the four-second region.
    voice.setPendingLoop({true, 0.0f, 0.5f, 1.0f});
    voice.noteEvent(noteAt(60, 127, 0.0));
    // Starting a note resets the provider exactly once.
    EXPECT_EQ(provider->resets, 1);

    EXPECT_GT(voice.render(transportAt(1.0), {8, 8}).amount, 0.0f);
    EXPECT_DOUBLE_EQ(provider->lastTime, 1.0);
    // 1 s at 25 frames per second gives frame 25.
    EXPECT_EQ(provider->lastFrame, 25);

    // Played part 0 to 4 s, loop 2 to 4 s: 5 s shows 3 s.
    voice.render(transportAt(5.0), {8, 8});
    EXPECT_DOUBLE_EQ(provider->lastTime, 3.0);
    // The offset is the part already played beyond the loop: 5 s elapsed less the 3 s shown.
    EXPECT_FLOAT_EQ(voice.getLoopOffset(), 2.0f);
    voice.render(transportAt(5.04), {8, 8});
    EXPECT_NEAR(provider->lastTime, 3.04, 1e-6);
    // 3.04 s × 25 would be frame 76. The slightly lower time floors to 75.
    EXPECT_EQ(provider->lastFrame, 75) << "the elapsed time passes through a float: 5.0399999 s";
}

TEST(SimplerVoicesTest, ClassicVoiceWithoutLoopTurnsInvisibleAfterItsPart) {
    auto provider = std::make_shared<RecordingProvider>();
    SimplerClassicVoice voice(provider);
    voice.setTiming(fourSecondRegion);
    voice.noteEvent(noteAt(60, 127, 0.0));
    EXPECT_GT(voice.render(transportAt(3.9), {8, 8}).amount, 0.0f);
    // 4.5 s is past the four-second region, so the voice shows nothing, but it still asks for a
    // frame.
    EXPECT_EQ(voice.render(transportAt(4.5), {8, 8}).amount, 0.0f);
    EXPECT_EQ(provider->lastFrame, 99) << "the frame stays inside the region";
    // Velocity 0 on the same number ends the note.
    voice.noteEvent(noteAt(60, 0, 4.6));
    EXPECT_TRUE(voice.getNoteOff());
    voice.stop();
    // stop() drops both the note and its envelope.
    EXPECT_FALSE(voice.getNote());
    EXPECT_FALSE(voice.getEnvelope());
}

TEST(SimplerVoicesTest, OneShotFadesOutAfterItsNoteOffOnlyInGateMode) {
    // Mode 1 is the gate mode the test checks for; mode 0 must ignore the note-off.
    for (const int triggerMode : {1, 0}) {
        auto provider = std::make_shared<RecordingProvider>();
        SimplerOneShotVoice voice(provider);
        voice.setTiming(fourSecondRegion);
        voice.setTriggerMode(triggerMode);
        // The last value is the fade-out of 0.5 s.
        voice.setFadeTimes({true, 0.0f, 0.0f, 0.0f, 0.5f});
        voice.noteEvent(noteAt(60, 127, 0.0));
        voice.noteEvent(noteAt(61, 0, 0.5)); // another number: ignored
        EXPECT_FALSE(voice.getNoteOff());
        voice.noteEvent(noteAt(60, 0, 1.0));
        const bool gate = triggerMode != 0;
        EXPECT_EQ(voice.render(transportAt(0.0), {8, 8}).amount, 1.0f) << "fade-in 0 shows the first frame fully";
        EXPECT_EQ(voice.render(transportAt(1.0), {8, 8}).amount, 1.0f);
        // Gate mode starts the fade at the note-off at 1.0 s: 0.25 s into a 0.5 s fade leaves 0.5.
        EXPECT_FLOAT_EQ(voice.render(transportAt(1.25), {8, 8}).amount, gate ? 0.5f : 1.0f);
        EXPECT_EQ(voice.render(transportAt(1.6), {8, 8}).amount, gate ? 0.0f : 1.0f);
        // The voice still asks for a frame while faded out: 1.6 s × 25 = 40.
        EXPECT_EQ(provider->lastFrame, 40);
        EXPECT_EQ(voice.render(transportAt(4.1), {8, 8}).amount, 0.0f) << "fade-out 0.5 at the region's end";
    }
}

TEST(SimplerVoicesTest, SliceNotesPlayTheirSliceAndHoldModeKeepsItsLastFrame) {
    auto provider = std::make_shared<RecordingProvider>();
    SimplerSliceVoice voice(provider);
    voice.setTiming(fourSecondRegion);
    // Five boundaries make four one-second slices.
    voice.setSlices({0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    for (int note = 36; note <= 39; ++note) {
        voice.noteEvent(noteAt(note, 127, 0.0));
        const auto output = voice.render(transportAt(0.5), {8, 8});
        EXPECT_EQ(output.amount, 1.0f) << note;
        // Note 36 plays the first slice, and each note above it plays the next one. Frame for 0.5
        // s into slice k: k × 25 + floor(0.5 × 25) = k × 25 + 12.
        EXPECT_EQ(provider->lastFrame, (note - 36) * 25 + 12) << note;
    }
    for (const int note : {35, 40}) {
        // Notes 35 and 40 fall below and above the four slices, so they give no texture and amount
        // 0.
        voice.noteEvent(noteAt(note, 127, 0.0));
        const auto output = voice.render(transportAt(0.5), {8, 8});
        EXPECT_EQ(output.amount, 0.0f) << note;
        EXPECT_FALSE(output.texture) << note;
    }

    voice.setSlicePlayback(2);
    voice.noteEvent(noteAt(37, 127, 0.0));
    const auto held = voice.render(transportAt(10.0), {8, 8});
    EXPECT_EQ(held.amount, 1.0f) << "a held slice never ends";
    // Note 37 plays the slice from 1 s to 2 s. Held, it stays at 1.96 s, one 25th of a second
    // before the slice ends.
    EXPECT_NEAR(provider->lastTime, 1.96, 1e-6);

    // The playback mode changes for the note already playing, with no new note event.
    voice.setSlicePlayback(0);
    EXPECT_EQ(voice.render(transportAt(1.5), {8, 8}).amount, 0.0f) << "the slice alone ends after 1 s";
    voice.setSlicePlayback(1);
    EXPECT_EQ(voice.render(transportAt(1.5), {8, 8}).amount, 1.0f) << "plays on to the region's end";
    // Mode 1 continues past the slice: its start at 1 s plus 1.5 s elapsed.
    EXPECT_DOUBLE_EQ(provider->lastTime, 2.5);
}

// A warped voice divides the tempo by the file's bpm: 0 or a bpm next to 0 gives an endless
// rate, and at the note's start 0 x infinity. The frame asked for stays an int within the
// region's end, and no note number overflows the slice count.
TEST(SimplerVoicesTest, EndlessOrUndefinedPositionsAskForFramesWithinTheRegion) {
    const SimplerTiming warpedRegion{true, 0.0f, 0, 100, 25.0f};
    // The negative bpm next to 0 gives an endless rate of the other sign.
    for (const float bpm : {0.0f, 1e-30f, -1e-30f}) {
        for (const double clock : {0.0, 1.0}) {
            SCOPED_TRACE(::testing::Message() << "bpm " << bpm << " at " << clock << " s");
            auto timing = warpedRegion;
            timing.bpm = bpm;
            auto provider = std::make_shared<RecordingProvider>();
            SimplerClassicVoice classic(provider);
            classic.setTiming(timing);
            classic.noteEvent(noteAt(60, 127, 0.0));
            classic.render(transportAt(clock), {8, 8});
            // Only the upper bound is checked. The frame must not pass the last frame, 99.
            EXPECT_LE(provider->lastFrame, 99);
            SimplerOneShotVoice oneShot(provider);
            oneShot.setTiming(timing);
            oneShot.noteEvent(noteAt(60, 127, 0.0));
            oneShot.render(transportAt(clock), {8, 8});
            EXPECT_LE(provider->lastFrame, 99);
            SimplerSliceVoice slice(provider);
            slice.setTiming(timing);
            slice.setSlices({0.0f, 4.0f});
            slice.noteEvent(noteAt(36, 127, 0.0));
            slice.render(transportAt(clock), {8, 8});
            // The slice voice's bound is 100, the region's end frame, for the one slice from 0 s
            // to 4 s.
            EXPECT_LE(provider->lastFrame, 100);
        }
    }
    auto provider = std::make_shared<RecordingProvider>();
    SimplerSliceVoice slice(provider);
    slice.setTiming(fourSecondRegion);
    slice.setSlices({0.0f, 4.0f});
    // Taking the slice base 36 from the lowest int would leave the int range, yet the voice must
    // still give no texture.
    slice.noteEvent(noteAt(std::numeric_limits<int>::min(), 127, 0.0));
    EXPECT_FALSE(slice.render(transportAt(0.5), {8, 8}).texture);
}

} // namespace
} // namespace quenlark::lumatrope
