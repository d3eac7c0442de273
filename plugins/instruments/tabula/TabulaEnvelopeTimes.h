#pragma once

#include "plugins/instruments/voices/VoiceBank.h"

// One envelope's stage times as the Tabula devices send them, in beats and milliseconds.
struct TabulaEnvelopeTimes {
    float attackBeats = 0.0f, decayBeats = 0.0f, releaseBeats = 0.0f;
    float attackMs = 0.0f, decayMs = 0.0f, releaseMs = 0.0f;

    // Gives the bank's envelope the times in the unit chosen (milliseconds become seconds),
    // scaled by the multiplier: attack, decay, then release.
    void applyTo(VoiceBank& voices, int envelope, bool milliseconds, float multiplier) const;
};
