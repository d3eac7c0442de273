// Note routing of the sampler's engine: voice choice, note-offs, velocity opacity and the
// voice count, on a video asset whose frames are never decoded.
#include "plugins/simpler/engine/SimplerEngine.h"
#include "plugins/simpler/assets/SimplerAssetImage.h"
#include "plugins/simpler/textures/SimplerRamTextureProvider.h"
#include "plugins/simpler/textures/SimplerTextureBuffer.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/StoppedTransport.h"
#include "tests/plugins/simpler/support/FakeTexture.h"
#include "tests/plugins/simpler/support/UndecodedVideo.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace quenlark::lumatrope {
namespace {

using quenlark::foundation::testing::stoppedAt;
using testing::UndecodedVideo;

// Makes a note of that number and velocity, timed at a stopped transport at the given clock; the
// tests send velocity 0 as a note-off.
std::shared_ptr<Note> note(int number, int velocity, double clock) {
    return std::make_shared<Note>(number, velocity, stoppedAt(clock));
}

class SimplerEngineTest : public ::testing::Test {
  protected:
    SimplerEngineTest() {
        // Not warped, 120 bpm and the region from frame 0 to frame 100.
        properties->timing = {false, 120.0f, 0, 100, 25.0f};
        // Two voices; updateVoiceCount then builds the engine's classic voices from
        // properties->voices.
        properties->voices = 2;
        engine.updateVoiceCount();
    }

    // The first classic voice whose current note has that number, or null when no voice plays it.
    std::shared_ptr<SimplerClassicVoice> voicePlaying(int number) const {
        for (const auto& voice : engine.getClassicVoices())
            if (voice->getNote() && voice->getNote()->getNote() == number)
                return voice;
        return nullptr;
    }

    std::shared_ptr<SimplerEngineProperties> properties = std::make_shared<SimplerEngineProperties>();
    // The engine's passes are built with the current renderer.
    bool haveRenderer = testing::makeHeadlessRendererCurrent();
    // Declared after haveRenderer, so the renderer is already current when the engine is
    // constructed.
    SimplerEngine engine{std::make_shared<UndecodedVideo>("/engine/clip.mov"), properties};
};

TEST_F(SimplerEngineTest, VoiceCountIsClampedAndRemakesTheVoicesOnlyWhenItChanges) {
    // Calling updateVoiceCount again with an unchanged count must keep the same voice objects.
    const auto first = engine.getClassicVoices().front();
    engine.updateVoiceCount();
    EXPECT_EQ(engine.getClassicVoices().front(), first);
    // The engine clamps the count to between 0 and 128: 10^12 asked gives 128, and 0 or -5 give no
    // voices.
    for (const auto& [asked, made] : std::vector<std::pair<std::int64_t, std::size_t>>{
             {3, 3}, {1'000'000'000'000, 128}, {0, 0}, {-5, 0}}) {
        properties->voices = asked;
        engine.updateVoiceCount();
        EXPECT_EQ(engine.getClassicVoices().size(), made) << asked;
    }
}

TEST_F(SimplerEngineTest, BusyVoicesGiveTheMostRecentOneAndRetriggerTakesTheSameNumber) {
    engine.processNotes({note(60, 100, 0.0)});
    engine.processNotes({note(62, 100, 1.0)});
    const auto older = voicePlaying(60);
    const auto recent = voicePlaying(62);
    ASSERT_TRUE(older && recent && older != recent);

    // With both voices busy, the third note takes the voice of 62, the latest note-on, and 60
    // keeps playing.
    engine.processNotes({note(64, 100, 2.0)});
    EXPECT_EQ(voicePlaying(64), recent) << "the most recent note-on gives way";
    EXPECT_EQ(voicePlaying(60), older);

    // Two note-ons in one frame with every voice busy: both take the last voice.
    engine.processNotes({note(65, 100, 3.0), note(67, 100, 3.0)});
    EXPECT_EQ(voicePlaying(67), recent);
    EXPECT_FALSE(voicePlaying(65));

    // With retrigger on, a repeated number goes back to the voice already playing it instead of
    // taking another voice.
    properties->retrigger = true;
    engine.processNotes({note(60, 90, 4.0)});
    EXPECT_EQ(voicePlaying(60), older) << "a repeated number takes its own voice";
    // The retriggered voice now holds the new note, timed at 4.0.
    EXPECT_EQ(older->getNote()->getTime().getTime(), 4.0);
}

TEST_F(SimplerEngineTest, NoteOffReachesOnlyTheFirstSoundingUnreleasedVoiceOfItsNumber) {
    // With retrigger off, two note-ons of 60 in one call fill both voices.
    properties->retrigger = false;
    engine.processNotes({note(60, 100, 0.0), note(60, 100, 0.5)});
    const auto& voices = engine.getClassicVoices();
    ASSERT_TRUE(voices[0]->getNote() && voices[1]->getNote());
    engine.processNotes({note(60, 0, 1.0)});
    // Counts how many of the two voices the first note-off released.
    const int released = (voices[0]->getNoteOff() ? 1 : 0) + (voices[1]->getNoteOff() ? 1 : 0);
    EXPECT_EQ(released, 1);
    engine.processNotes({note(60, 0, 1.5)});
    EXPECT_TRUE(voices[0]->getNoteOff() && voices[1]->getNoteOff()) << "the second note-off finds the other";
}

// Worked example: with velocity 27, amount 0 gives 127, 1 gives 27, and 0.5 gives 27 + (127 - 27)
// × 0.5 = 77.
TEST_F(SimplerEngineTest, VelocityOpacityBlendsTheVelocityTowardsFull) {
    const auto soft = note(60, 27, 0.0);
    for (const auto& [amount, velocity] :
         std::vector<std::pair<float, int>>{{0.0f, 127}, {1.0f, 27}, {0.5f, 77}}) {
        properties->opacityByVelocity = amount;
        EXPECT_EQ(engine.applyVelocityOpacity(soft)->getVelocity(), velocity) << amount;
    }
    const auto off = note(60, 0, 1.0);
    // A note-off comes back as the same pointer, unchanged.
    EXPECT_EQ(engine.applyVelocityOpacity(off), off);
    properties->opacityByVelocity = 1.0f;
    // With amount 1 the velocity passes through unchanged, so INT_MAX comes back as INT_MAX.
    EXPECT_EQ(engine.applyVelocityOpacity(note(60, std::numeric_limits<int>::max(), 0.0))->getVelocity(),
              std::numeric_limits<int>::max())
        << "the velocity of a peer is any int: it stays within the int range";
}

TEST_F(SimplerEngineTest, ModesRouteToTheirOwnVoiceAndDrawOrderIsNewestFirst) {
    // Mode 2 sends notes to the single slice voice, mode 1 to the one-shot voice, and mode 0 to
    // the classic voices.
    properties->playbackMode = 2;
    properties->slices = {0.0f, 1.0f, 2.0f};
    engine.processNotes({note(37, 100, 0.0)});
    EXPECT_EQ(engine.getSliceVoice()->getNote()->getNote(), 37);
    EXPECT_EQ(engine.voicesToDraw(), std::vector<std::shared_ptr<SimplerVoice>>{engine.getSliceVoice()});
    EXPECT_FALSE(engine.getClassicVoices()[0]->getNote());

    properties->playbackMode = 1;
    engine.processNotes({note(50, 100, 0.0), note(51, 0, 0.5)});
    EXPECT_EQ(engine.getOneShotVoice()->getNote()->getNote(), 50);
    EXPECT_FALSE(engine.getOneShotVoice()->getNoteOff()) << "a note-off of another number is ignored";

    // An unknown mode draws nothing.
    properties->playbackMode = 7;
    engine.processNotes({note(52, 100, 1.0)});
    EXPECT_TRUE(engine.voicesToDraw().empty());

    properties->playbackMode = 0;
    EXPECT_TRUE(engine.voicesToDraw().empty()) << "idle voices are not drawn";
    engine.processNotes({note(60, 100, 0.0)});
    engine.processNotes({note(62, 100, 1.0)});
    // Voices are drawn newest first, so the oldest note ends up on top.
    const auto order = engine.voicesToDraw();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0]->getNote()->getNote(), 62) << "the oldest is drawn last, on top";
    EXPECT_EQ(order[1]->getNote()->getNote(), 60);

    // Stopping clears every voice, the slice voice among them.
    engine.stopAllVoices();
    EXPECT_TRUE(engine.voicesToDraw().empty());
    EXPECT_FALSE(engine.getSliceVoice()->getNote());
}

TEST_F(SimplerEngineTest, VoicesDrawAtTheirAmountSquaredThroughTheResizeAndRotatePasses) {
    ASSERT_TRUE(haveRenderer);
    const auto buffer =
        SimplerTextureBuffer::getOrCreate(std::make_shared<UndecodedVideo>("/engine/clip.mov"));
    const auto shown = buffer->getTexture(25); // the frame the one-shot shows at 1 s
    // A uniform white 4 × 4 texture, so the centre pixel is the same at every rotation.
    shown->texture = testing::makeTexture({4, 4}, testing::Rgba8(255, 255, 255, 255));
    properties->playbackMode = 1;
    // Times are in seconds, with a fade-in of 2 s.
    properties->fadeTimes = {true, 0.0f, 0.0f, 2.0f, 0.0f};
    engine.processNotes({note(60, 127, 0.0)});
    // At 1 s of a 2 s fade-in the amount is 0.5, drawn at 0.25 over opaque black.
    for (const int blending : {2, 0}) {
        // A quarter-turn count of 4 is a full turn and must draw the same as 0.
        for (const int quarterTurns : {0, 1, 4}) {
            properties->blending = blending;
            properties->quarterTurns = quarterTurns;
            const auto target = testing::makeFbo({4, 4}, {0, 0, 0, 255});
            engine.render(stoppedAt(1.0), target);
            EXPECT_TRUE(testing::nearColor(testing::pixelAt(target, 2, 2), {64, 64, 64, 255}, 2))
                << "blending " << blending << ", quarter turns " << quarterTurns;
        }
    }
}

// A video of more frames than a region keeps, at 25 frames a second.
class LongVideo : public UndecodedVideo {
  public:
    using UndecodedVideo::UndecodedVideo;
    // With 250,000 frames at 25 fps, the clip is longer than a region keeps.
    float getFps() const override { return 25.0f; }
    int getFrameCount() const override { return 250'000; }
};

TEST_F(SimplerEngineTest, ARegionLongerThanAFactoryKeepsPlaysOnlyTheFramesItKeeps) {
    // Asks for all 250,000 frames as the region.
    properties->timing = {false, 120.0f, 0, 250'000, 25.0f};
    SimplerEngine longRegion(std::make_shared<LongVideo>("/engine/long.mov"), properties);
    // The engine's constructor has already cut the region end to the factory's maximum.
    EXPECT_EQ(properties->timing.regionEnd, SimplerRamTextureProviderFactory::maxRegionFrames);
}

// Past its memory budget a region keeps its first frames only: the played region is cut to
// them, for the voices playing when the cost of a frame became known too, so that a note
// loops over the kept frames instead of running on into frames that are never decoded.
TEST_F(SimplerEngineTest, PastItsBudgetARegionPlaysOnlyTheFramesItKeeps) {
    foundation::testing::ConsoleRecorder console;
    // A budget of ten fake frames plus one byte, so exactly ten frames fit; the previous budget is
    // returned so it can be restored at the end.
    const auto previousBudget = SimplerRamTextureProviderFactory::setRegionBudget(
        10 * SimplerTexture{testing::makeFakeTexture()}.byteSize() + 1);
    const auto asset = std::make_shared<UndecodedVideo>("/engine/budget.mov");
    properties->timing = {false, 120.0f, 0, 600, 25.0f};
    // Looping is on, so a note keeps coming back over the region.
    properties->loop = {true, 0.0f, 1.0f, 1.0f};
    SimplerEngine budgeted(asset, properties);
    budgeted.updateVoiceCount();
    budgeted.processNotes({note(60, 127, 0.0)});
    // No frame has been delivered yet, so the cost of a frame is unknown and the region is not
    // cut.
    EXPECT_FALSE(budgeted.update()) << "the cost of a frame is not known yet";
    EXPECT_EQ(properties->timing.regionEnd, 600);

    const auto buffer = SimplerTextureBuffer::getOrCreate(asset);
    // Delivers ten frames at t = frame / 25, that is 0 to 0.36 s.
    for (int frame = 0; frame < 10; ++frame)
        buffer->deliverFrame(static_cast<float>(frame) / 25.0f, testing::makeFakeTexture());
    // Now that a frame's cost is known, update cuts the region to the ten frames that fit and
    // returns true once.
    EXPECT_TRUE(budgeted.update());
    EXPECT_EQ(properties->timing.regionEnd, 10);
    EXPECT_FALSE(budgeted.update()) << "cut once";
    // A note that starts after the cut, besides the one already playing.
    budgeted.processNotes({note(62, 127, 0.5)});
    // The kept 0.4 s loop over and over: every moment shows a decoded frame.
    for (const auto& voice : budgeted.getClassicVoices()) {
        // From 0.5 s to 3 s, well past the 0.4 s of kept frames, so each voice must have looped at
        // least once.
        for (double clock = 0.5; clock < 3.0; clock += 0.1) {
            const auto output = voice->render(stoppedAt(clock), {16, 16});
            EXPECT_TRUE(output.texture && output.amount > 0.0f)
                << "note " << voice->getNote()->getNote() << " at " << clock << " s";
        }
    }
    // Restores the budget for the other tests.
    SimplerRamTextureProviderFactory::setRegionBudget(previousBudget);
}

} // namespace
} // namespace quenlark::lumatrope
