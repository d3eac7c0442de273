#pragma once

#include "plugins/simpler/voices/SimplerVoice.h"

namespace quenlark::lumatrope {

// The single voice of the one-shot and slice modes: a new note takes it over, and a note-off
// of the same number fades it out when the trigger mode is gate.
class SimplerFadingVoice : public SimplerVoice {
  public:
    using SimplerVoice::SimplerVoice;

    void noteEvent(std::shared_ptr<Note> event) override;

    // 1 gate: a note-off ends the voice; 0 trigger: note-offs are ignored.
    void setTriggerMode(int mode) { triggerMode = mode; }
    void setFadeTimes(const SimplerFadeTimes& times) { fadeTimeSettings = times; }

  protected:
    const Note* releasingNoteOff() const { return triggerMode != 0 ? noteOff.get() : nullptr; }

    int triggerMode = 1;
    SimplerFadeTimes fadeTimeSettings;
};

// Plays the region once from the note, pitched by its number.
class SimplerOneShotVoice : public SimplerFadingVoice {
  public:
    using SimplerFadingVoice::SimplerFadingVoice;

    SimplerVoiceOutput render(const TransportState& transport, glm::ivec2 targetSize) override;
};

// Each note number from 36 on plays one slice of the region.
class SimplerSliceVoice : public SimplerFadingVoice {
  public:
    static constexpr int firstSliceNote = 36;

    using SimplerFadingVoice::SimplerFadingVoice;

    SimplerVoiceOutput render(const TransportState& transport, glm::ivec2 targetSize) override;

    void setSlices(std::vector<float> boundaries) { slices = std::move(boundaries); }
    // 0 the slice only, 1 on to the region's end, 2 the slice holding its last frame.
    void setSlicePlayback(int playback) { slicePlayback = playback; }

  private:
    std::vector<float> slices;
    int slicePlayback = 0;
};

} // namespace quenlark::lumatrope
