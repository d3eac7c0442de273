/*
 * Tests VoiceBank, which keeps voices per note number. processNotes turns note-ons into voices and
 * velocity-0 notes into releases. removeFinishedVoices advances the envelopes to a render time and
 * drops the voices that are done. dropPlayedVoices and clear empty it. Every note and render
 * carries an explicit time from the fake clock, so a test must call removeFinishedVoices with a
 * later time before a release can end. In the cases' names, envelope index 0 is the opacity
 * envelope and index 1 the size envelope.
 */
#include "plugins/instruments/voices/VoiceBank.h"

#include <gtest/gtest.h>

using quenlark::foundation::live::Note;
using quenlark::foundation::live::TransportState;

namespace {

// A fake clock: the transport stands still unless asked, times are application seconds.
TransportState at(double seconds, bool playing = false) {
    // At 120 beats per minute two beats pass each second, so at(0.5) is beat 1.0. The fourth
    // argument, the playing time, stays 0 unless playing, so a stopped note has no playing time.
    return TransportState(seconds * 2.0, 120.0, seconds, playing ? seconds : 0.0, playing);
}

std::shared_ptr<Note> note(int number, int velocity, double seconds, bool playing = false) {
    // A velocity of 0 makes the note a note-off for its number.
    return std::make_shared<Note>(number, velocity, at(seconds, playing));
}

// Times in seconds; both envelopes release in one second.
VoiceBank secondsBank() {
    VoiceBank bank;
    bank.setTimeInSeconds(true);
    return bank;
}

} // namespace

// A second note-on on pitch 60 keeps both voices and releases the older one. The release is dated
// 1.0 s, the new note's time, not the time of the next render.
TEST(VoiceBank, RetriggerReleasesTheOlderVoiceAtTheNewNotesTime) {
    auto bank = secondsBank();
    bank.processNotes({note(60, 100, 0.0)});
    // This render advances the first voice to 0.5 s before the retrigger arrives.
    bank.removeFinishedVoices(at(0.5));
    bank.processNotes({note(60, 100, 1.0)});

    const auto& voices = bank.getVoices(60);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0]->isReleased());
    EXPECT_FALSE(voices[1]->isReleased());

    // Rendered only later: the release still runs from 1.0 s, so it ends just after 2.0 s.
    bank.removeFinishedVoices(at(1.9));
    // 1.9 s is still before 1.0 s plus the one-second release, so both voices remain.
    EXPECT_EQ(bank.getVoices(60).size(), 2u);
    bank.removeFinishedVoices(at(2.1));
    ASSERT_EQ(bank.getVoices(60).size(), 1u);
    EXPECT_FALSE(bank.getVoices(60)[0]->isReleased());
}

TEST(VoiceBank, NoteOffReleasesOnlyItsPitchAndKeepsEarlierReleaseTimes) {
    auto bank = secondsBank();
    bank.processNotes({note(60, 100, 0.0), note(61, 100, 0.0), note(60, 0, 0.5)});
    EXPECT_TRUE(bank.getVoices(60)[0]->isReleased());
    EXPECT_FALSE(bank.getVoices(61)[0]->isReleased());

    // A second note-off does not move the release of 0.5 s.
    bank.processNotes({note(60, 0, 1.2)});
    // The first release ends at 0.5 + 1.0 = 1.5 s, so the voice is gone at 1.6 s. Had the note-off
    // at 1.2 s moved the release, it would last until 2.2 s.
    bank.removeFinishedVoices(at(1.6));
    EXPECT_TRUE(bank.getVoices(60).empty());
    EXPECT_EQ(bank.getVoices(61).size(), 1u);
}

TEST(VoiceBank, RemovalNeedsReleaseAndNoRunningEnabledEnvelope) {
    struct Case {
        const char* name;
        bool opacityEnabled, sizeEnabled;
        bool released;
        double renderAt;
        bool removed;
    };
    // Note-off at 0.5 s, release one second.
    const Case cases[] = {
        {"both disabled, released", false, false, true, 0.6, true},
        {"both disabled, held", false, false, false, 5.0, false},
        {"opacity releasing", true, false, true, 1.0, false},
        {"opacity finished", true, false, true, 1.7, true},
        {"size still releasing", false, true, true, 1.0, false},
        {"both enabled, held", true, true, false, 5.0, false},
        {"both finished", true, true, true, 1.7, true},
    };
    // Disabled envelopes leave only the release flag to decide: a released voice goes at once, a
    // held one never. An enabled envelope keeps the voice until 0.5 + 1.0 = 1.5 s, so 1.0 keeps it
    // and 1.7 removes it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bank = secondsBank();
        bank.setEnabled(0, c.opacityEnabled);
        bank.setEnabled(1, c.sizeEnabled);
        bank.processNotes({note(64, 127, 0.0)});
        if (c.released)
            bank.processNotes({note(64, 0, 0.5)});
        bank.removeFinishedVoices(at(c.renderAt));
        EXPECT_EQ(bank.getVoices(64).empty(), c.removed);
    }
}

TEST(VoiceBank, SettingsApplyAfterTheNoteOnAndSettersReachSoundingVoices) {
    auto bank = secondsBank();
    // A one-second attack on envelope 0, read at 0.5 s, must sit well inside 0 to 1.
    bank.setAttack(0, 1.0f);
    bank.processNotes({note(60, 127, 0.0)});
    bank.removeFinishedVoices(at(0.5));
    const double halfway = bank.getVoices(60)[0]->getEnvelope(0).getValue();
    EXPECT_GT(halfway, 0.2);
    EXPECT_LT(halfway, 0.8);

    // A long release shortened while it runs, on a voice that is already released.
    bank.setRelease(0, 100.0f);
    bank.setRelease(1, 100.0f);
    bank.processNotes({note(60, 0, 1.0)});
    bank.removeFinishedVoices(at(2.0));
    ASSERT_EQ(bank.getVoices(60).size(), 1u);
    // Shortening the release to 0 on a voice already released ends it by 2.1 s, so the setters
    // reach voices that are sounding.
    bank.setRelease(0, 0.0f);
    bank.setRelease(1, 0.0f);
    bank.removeFinishedVoices(at(2.1));
    EXPECT_TRUE(bank.getVoices(60).empty());
}

TEST(VoiceBank, TransportStartDropsOnlyVoicesWithAPlayingTime) {
    auto bank = secondsBank();
    bank.processNotes({note(60, 100, 0.0, false), note(62, 100, 0.0, true)});
    // This render runs while playing, so it gives note 60 a playing time as well. Note 64 arrives
    // afterwards while stopped and is never rendered playing.
    bank.removeFinishedVoices(at(0.1, true));
    bank.processNotes({note(64, 100, 0.2, false)});

    bank.dropPlayedVoices();
    // 60 was held while stopped but advanced while playing, so it has a playing time too.
    EXPECT_TRUE(bank.getVoices(60).empty());
    EXPECT_TRUE(bank.getVoices(62).empty());
    EXPECT_EQ(bank.getVoices(64).size(), 1u);

    bank.clear();
    EXPECT_TRUE(bank.getVoices(64).empty());
}

TEST(VoiceBank, NotesOutsideTheRangeAreIgnoredAndTheEndsAreUsed) {
    auto bank = secondsBank();
    // Numbers -1 and 128 are ignored and 0 and 127 are the valid ends. The note-off on 128 must
    // not release 127, and the null entry in the list is passed along too.
    bank.processNotes({note(-1, 100, 0.0), note(128, 100, 0.0), note(0, 100, 0.0), note(127, 100, 0.0),
                       note(128, 0, 0.1), nullptr});
    EXPECT_EQ(bank.getVoices(0).size(), 1u);
    EXPECT_EQ(bank.getVoices(127).size(), 1u);
    EXPECT_FALSE(bank.getVoices(127)[0]->isReleased());
}
