/*
 * Keeps per-pitch lists of voices, starts and releases them from incoming notes, and advances and
 * prunes them. Settings live in the bank's array and are copied into each voice when it starts.
 * Each setter updates that array and the same-index envelope of every existing voice. Envelopes
 * are processed only in removeFinishedVoices, so voices can finish only while that is called.
 */
#include "plugins/instruments/voices/VoiceBank.h"

#include <algorithm>

using quenlark::foundation::Adsr;
using quenlark::foundation::live::Note;
using quenlark::foundation::live::TransportState;

namespace {

// A voice finishes only after its note-off, once every enabled envelope has finished. Disabled
// envelopes never hold it back, so a released voice with both envelopes disabled goes at once.
bool isFinished(TabulaVoice& voice) {
    if (!voice.isReleased())
        return false;
    for (int index = 0; index < 2; ++index) {
        const auto& envelope = voice.getEnvelope(index);
        if (envelope.isEnabled() && !envelope.isFinished())
            return false;
    }
    return true;
}

} // namespace

void VoiceBank::processNotes(const quenlark::foundation::Plugin::NoteList& notes) {
    for (const auto& note : notes) {
        // Null notes and note numbers outside 0-127 are skipped, since the number indexes the 128
        // lists.
        if (!note || note->getNote() < 0 || note->getNote() >= noteCount)
            continue;
        if (note->isNoteOff()) {
            // A note-off reaches every voice of that pitch, and voices already released ignore it.
            for (const auto& voice : voices[note->getNote()])
                voice->noteOff(*note);
        } else {
            startVoice(note);
        }
    }
}

void VoiceBank::startVoice(const std::shared_ptr<Note>& note) {
    auto voice = std::make_shared<TabulaVoice>(note, settings);
    for (int index = 0; index < 2; ++index)
        voice->getEnvelope(index).setTimeInSeconds(timeInSeconds);
    auto& list = voices[note->getNote()];
    // Older voices of the pitch are released at the new note's time but stay in the list until
    // they finish, so their release tails overlap the new voice.
    for (const auto& older : list)
        older->noteOff(*note);
    list.push_back(std::move(voice));
}

template <typename Apply>
void VoiceBank::forEachEnvelope(int index, Apply apply) {
    for (auto& list : voices) {
        for (auto& voice : list)
            apply(voice->getEnvelope(index));
    }
}

// Each generated setter stores the value for future voices and pushes it to envelope `index` of
// every voice, released ones included.
#define VOICE_BANK_SETTER(setter, field, type)                                                               \
    void VoiceBank::setter(int index, type value) {                                                          \
        settings[index].field = value;                                                                       \
        forEachEnvelope(index, [value](Adsr& envelope) { envelope.setter(value); });                         \
    }

VOICE_BANK_SETTER(setAttack, attack, float)
VOICE_BANK_SETTER(setDecay, decay, float)
VOICE_BANK_SETTER(setSustainLevel, sustainLevel, float)
VOICE_BANK_SETTER(setRelease, release, float)
VOICE_BANK_SETTER(setInitialLevel, initialLevel, float)
VOICE_BANK_SETTER(setFinalLevel, finalLevel, float)
VOICE_BANK_SETTER(setPeakLevel, peakLevel, float)
VOICE_BANK_SETTER(setAttackCurve, attackCurve, float)
VOICE_BANK_SETTER(setDecayCurve, decayCurve, float)
VOICE_BANK_SETTER(setReleaseCurve, releaseCurve, float)
VOICE_BANK_SETTER(setVelocityAmount, velocityAmount, float)
VOICE_BANK_SETTER(setTriggerMode, triggerMode, int)
VOICE_BANK_SETTER(setEnabled, enabled, bool)

#undef VOICE_BANK_SETTER

void VoiceBank::setTimeInSeconds(bool seconds) {
    timeInSeconds = seconds;
    for (int index = 0; index < 2; ++index)
        forEachEnvelope(index, [seconds](Adsr& envelope) { envelope.setTimeInSeconds(seconds); });
}

void VoiceBank::removeFinishedVoices(const TransportState& now) {
    for (auto& list : voices) {
        for (auto& voice : list) {
            voice->getEnvelope(0).process(now);
            voice->getEnvelope(1).process(now);
        }
        // Pruning follows processing, so each voice is judged on its envelopes' state at `now`.
        std::erase_if(list, [](const auto& voice) { return isFinished(*voice); });
    }
}

void VoiceBank::dropPlayedVoices() {
    for (auto& list : voices)
        std::erase_if(list, [](const auto& voice) { return voice->getEnvelope(0).hasPlayingTime(); });
}

void VoiceBank::clear() {
    for (auto& list : voices)
        list.clear();
}
