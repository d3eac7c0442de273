/*
 * Computes a linear attack, decay, sustain and release envelope for one note at a time, with each
 * stage measured from the last trigger. getValue and isFinished first check holdsWhileStopped;
 * when it holds they return the answer cached by their last call. Otherwise they advance total
 * from lastState to the given state. trigger takes the current level as startLevel before it
 * resets total, so each new stage starts where the envelope was.
 */
#include "foundation/live/model/AdsrDeprecated.h"

#include <algorithm>
#include <cmath>

namespace quenlark::foundation {

namespace {

// States closer in time than this count as the same moment, and advance changes nothing between
// them.
constexpr double sameMomentSeconds = 0.005;
// Below this total, a released note on a stopped transport keeps its start level instead of
// falling.
constexpr double heldReleaseThreshold = 0.01;

} // namespace

bool AdsrDeprecated::holdsWhileStopped(const live::TransportState& state) const {
    return !state.isPlaying() && hasPlayingTime();
}

void AdsrDeprecated::advance(const live::TransportState& state) {
    if (note == nullptr)
        return;
    if (state.isPlaying())
        note->getElapsedTime(state); // records the playing time on the first playing state
    if (std::abs(state.getTime() - lastState.getTime()) < sameMomentSeconds)
        return;
    const double elapsed = note->getElapsedTime(state) - note->getElapsedTime(lastState);
    // total is in seconds or beats, as timeInSeconds says; e.g. 0.5 s elapsed at 0.5 seconds per
    // beat adds 1 beat.
    total += timeInSeconds ? elapsed : elapsed / state.getSecondsPerBeat();
    // lastState moves only when time really moved, so tiny steps add up against the older state
    // instead of being dropped.
    lastState = state;
}

float AdsrDeprecated::noteOnValue(float level) const {
    if (total >= attack + decay)
        return sustain * level;
    if (total >= attack) {
        // Decay blends linearly from the full level to sustain; e.g. attack 1, decay 2, total 2
        // give t 0.5, and with sustain 0.4 and level 1 the value is 0.4·0.5 + 0.5 = 0.7.
        const float t = static_cast<float>((total - attack) / decay);
        return sustain * t * level + (1.0f - t) * level;
    }
    const float t = static_cast<float>(total / attack);
    return startLevel * (1.0f - t) + t * level;
}

float AdsrDeprecated::noteOffValue(const live::TransportState& state) const {
    if (total < heldReleaseThreshold && !state.isPlaying() && note->hasPlayingTime())
        return startLevel;
    if (startLevel != 0.0f && release > 0.0f) {
        // Release falls linearly from startLevel to zero; e.g. release 2 and total 0.5 give 0.75
        // of startLevel.
        const float e = std::clamp(static_cast<float>(total / release), 0.0f, 1.0f);
        return (1.0f - e) * startLevel;
    }
    return 0.0f;
}

float AdsrDeprecated::valueAt(const live::TransportState& state) const {
    if (note == nullptr)
        return 0.0f;
    if (note->isNoteOff()) // falls from the level it had, not limited by the note-off's velocity
        return std::clamp(noteOffValue(state), 0.0f, 1.0f);
    // Velocity as a fraction of full velocity; the note-on value is clamped to it, so no stage
    // goes above the note's level.
    const float level = static_cast<float>(note->getVelocity()) / float(live::Note::fullVelocity);
    return std::clamp(noteOnValue(level), 0.0f, level);
}

float AdsrDeprecated::getValue(const live::TransportState& state) {
    if (holdsWhileStopped(state))
        return cachedValue;
    advance(state);
    // The answer is cached for the calls made while the transport stands.
    return cachedValue = valueAt(state);
}

void AdsrDeprecated::trigger(std::shared_ptr<live::Note> next) {
    const live::TransportState& at = next->getTime();
    if (next->isNoteOn())
        noteOnState = at;
    if (note != nullptr) {
        // The old note is advanced to the new note's time first, so startLevel is the level it had
        // at that moment.
        advance(at);
        startLevel = valueAt(at);
    } else {
        startLevel = 0.0f;
    }
    // Reset only after startLevel is taken, because valueAt still needs the old total.
    total = 0.0;
    lastState = at;
    note = std::move(next);
}

bool AdsrDeprecated::isFinished(const live::TransportState& state) {
    if (holdsWhileStopped(state))
        return cachedFinished;
    if (note == nullptr) {
        cachedFinished = true;
    } else if (!note->isNoteOff()) {
        cachedFinished = false;
    } else if (release <= 0.0f) {
        cachedFinished = true;
    } else if (note->getTime().isPlaying()) {
        advance(state);
        cachedFinished = total / release >= 1.0;
    } else {
        // The release is turned into seconds with the note's seconds per beat and compared with
        // the note's elapsed time; e.g. 2 beats at 0.5 s per beat is 1 s.
        const double releaseSeconds = timeInSeconds ? release : release * note->getTime().getSecondsPerBeat();
        cachedFinished = note->getElapsedTime(state) / releaseSeconds >= 1.0;
    }
    return cachedFinished;
}

} // namespace quenlark::foundation
