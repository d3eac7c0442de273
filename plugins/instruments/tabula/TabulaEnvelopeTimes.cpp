/*
 * Converts one envelope's stored stage times into the voice bank's unit and gives them to that
 * envelope of the bank.
 */
#include "plugins/instruments/tabula/TabulaEnvelopeTimes.h"

#include "plugins/instruments/voices/ParameterUnits.h"

void TabulaEnvelopeTimes::applyTo(VoiceBank& voices, int envelope, bool milliseconds,
                                  float multiplier) const {
    auto time = [&](float beats, float ms) {
        // Example: 250 ms with multiplier 2 gives 0.5 seconds, and 1.5 beats with multiplier 2
        // gives 3 beats.
        return (milliseconds ? ms * secondsPerMillisecond : beats) * multiplier;
    };
    voices.setAttack(envelope, time(attackBeats, attackMs));
    voices.setDecay(envelope, time(decayBeats, decayMs));
    voices.setRelease(envelope, time(releaseBeats, releaseMs));
}
