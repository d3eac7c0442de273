#pragma once

#include "foundation/live/model/TransportEvent.h"

namespace quenlark::foundation::live {

// A MIDI note event; a velocity of 0 is a note-off.
class Note : public TransportEvent {
  public:
    // The velocity of a note struck as hard as MIDI tells.
    static constexpr int fullVelocity = 127;

    Note(int note, int velocity, const TransportState& state)
        : TransportEvent(state), noteNumber(note), noteVelocity(velocity) {}

    int getNote() const { return noteNumber; }
    int getVelocity() const { return noteVelocity; }
    bool isNoteOff() const { return noteVelocity == 0; }
    bool isNoteOn() const { return noteVelocity > 0; }

  private:
    int noteNumber = -1;
    int noteVelocity = -1;
};

} // namespace quenlark::foundation::live
