#pragma once

#include "plugins/simpler/voices/SimplerVoice.h"

namespace quenlark::lumatrope {

// A polyphonic voice: pitched by the note number, looping the end of its played part, with
// an attack/release envelope.
class SimplerClassicVoice : public SimplerVoice {
  public:
    using SimplerVoice::SimplerVoice;

    SimplerVoiceOutput render(const TransportState& transport, glm::ivec2 targetSize) override;
    // A velocity of 1 or more starts the note, below 1 releases it.
    void noteEvent(std::shared_ptr<Note> event) override;

    // Taken over at the next note-on or loop wrap.
    void setPendingLoop(const SimplerLoopSettings& settings) {
        pendingLoop = settings;
        pending = true;
    }
    // Reach the voice at its next note-on.
    void setEnvelopeTimes(const foundation::AdsrTimes& times) { envelopeTimes = times; }
    float getLoopOffset() const { return loopOffset; }

  private:
    void adoptPendingLoop();
    // Wraps a play position past the loop's end back into the loop, once.
    double wrapIntoLoop(double position, double loopBegin, double end);

    SimplerLoopSettings pendingLoop;
    bool pending = false;
    SimplerLoopSettings loop;
    foundation::AdsrTimes envelopeTimes;
    float loopOffset = 0.0f;
};

} // namespace quenlark::lumatrope
