/*
 * Builds a voice from its starting note with two envelopes, each triggered and then given its own
 * settings. A voice releases both envelopes at most once, on the first note-off it gets.
 */
#include "plugins/instruments/voices/TabulaVoice.h"

using quenlark::foundation::Adsr;
using quenlark::foundation::live::Note;

namespace {

// The settings go in after the note-on: the envelope has not advanced yet, so they all
// take full effect.
void applySettings(Adsr& envelope, const VoiceEnvelopeSettings& settings) {
    envelope.setAttack(settings.attack);
    envelope.setDecay(settings.decay);
    envelope.setSustainLevel(settings.sustainLevel);
    envelope.setRelease(settings.release);
    envelope.setInitialLevel(settings.initialLevel);
    envelope.setFinalLevel(settings.finalLevel);
    envelope.setPeakLevel(settings.peakLevel);
    envelope.setAttackCurve(settings.attackCurve);
    envelope.setDecayCurve(settings.decayCurve);
    envelope.setReleaseCurve(settings.releaseCurve);
    envelope.setVelocityAmount(settings.velocityAmount);
    envelope.setEnabled(settings.enabled);
    envelope.setCurveShape(settings.curveShape);
    envelope.setTriggerMode(settings.triggerMode);
}

} // namespace

TabulaVoice::TabulaVoice(std::shared_ptr<Note> startingNote,
                         const std::array<VoiceEnvelopeSettings, 2>& settings)
    : note(std::move(startingNote)) {
    for (std::size_t index = 0; index < envelopes.size(); ++index) {
        // Both envelopes get the same note and velocity and differ only in the settings picked by
        // their index: 0 for opacity, 1 for size.
        envelopes[index].noteOn(note->getVelocity(), note);
        applySettings(envelopes[index], settings[index]);
    }
}

void TabulaVoice::noteOff(const Note& offNote) {
    // The voice bank releases a voice when a new note of the same pitch starts, so the voice's own
    // later note-off must not release it again.
    if (released)
        return;
    for (auto& envelope : envelopes)
        envelope.noteOff(offNote.getTime());
    released = true;
}
