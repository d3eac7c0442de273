#pragma once

#include "foundation/live/model/Note.h"
#include "foundation/live/model/TransportState.h"

#include <memory>

namespace quenlark::foundation {

// The older single-note envelope of the earlier instruments: linear stages measured from
// the last trigger, in seconds or beats. While the transport stands, its last answers hold.
class AdsrDeprecated {
  public:
    // The settings, written directly by the instruments.
    bool timeInSeconds = false;
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 1.0f; // a fraction of the note's level
    float release = 0.0f;

    // Switches to the note: a note-on starts the attack from the level the envelope had, a
    // note-off starts the release from it.
    void trigger(std::shared_ptr<live::Note> next);
    float getValue(const live::TransportState& state);
    bool isFinished(const live::TransportState& state);
    bool hasPlayingTime() const { return note != nullptr && note->hasPlayingTime(); }

  private:
    bool holdsWhileStopped(const live::TransportState& state) const;
    void advance(const live::TransportState& state);
    float valueAt(const live::TransportState& state) const;
    float noteOnValue(float level) const;
    float noteOffValue(const live::TransportState& state) const;

    double total = 0.0;
    float cachedValue = 0.0f;
    bool cachedFinished = false;
    float startLevel = 0.0f;
    std::shared_ptr<live::Note> note;
    live::TransportState lastState;
    live::TransportState noteOnState;
};

} // namespace quenlark::foundation
