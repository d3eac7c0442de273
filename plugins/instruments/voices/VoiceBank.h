#pragma once

#include "foundation/live/model/TransportState.h"
#include "foundation/live/plugins/Plugin.h"
#include "plugins/instruments/voices/TabulaVoice.h"

#include <array>
#include <memory>
#include <vector>

// The voices of a note instrument, one list per MIDI note number in the order they started,
// and the envelope settings that new voices receive. Every setter also reaches the voices
// that already sound, released or not.
class VoiceBank {
  public:
    using VoiceList = std::vector<std::shared_ptr<TabulaVoice>>;
    static constexpr int noteCount = 128;

    // Note-ons start voices (releasing the pitch's sounding voice at the new note's time),
    // note-offs release the pitch's voices. Note numbers outside 0-127 are ignored.
    void processNotes(const quenlark::foundation::Plugin::NoteList& notes);

    void setAttack(int index, float value);
    void setDecay(int index, float value);
    void setSustainLevel(int index, float value);
    void setRelease(int index, float value);
    void setInitialLevel(int index, float value);
    void setFinalLevel(int index, float value);
    void setPeakLevel(int index, float value);
    void setAttackCurve(int index, float value);
    void setDecayCurve(int index, float value);
    void setReleaseCurve(int index, float value);
    void setVelocityAmount(int index, float value);
    void setTriggerMode(int index, int value);
    void setEnabled(int index, bool value);
    void setTimeInSeconds(bool seconds);

    // Advances every voice's envelopes to `now` and drops the voices that are released and
    // have no enabled envelope still running. The only place envelopes advance.
    void removeFinishedVoices(const quenlark::foundation::live::TransportState& now);
    // On transport start: drops the voices whose note has a playing time.
    void dropPlayedVoices();
    void clear();

    const VoiceList& getVoices(int note) const { return voices[note]; }
    // Settings of envelope `index` for new voices; writing them reaches no sounding voice.
    VoiceEnvelopeSettings& getSettings(int index) { return settings[index]; }
    bool isTimeInSeconds() const { return timeInSeconds; }

  private:
    void startVoice(const std::shared_ptr<quenlark::foundation::live::Note>& note);
    template <typename Apply>
    void forEachEnvelope(int index, Apply apply);

    std::array<VoiceList, noteCount> voices;
    std::array<VoiceEnvelopeSettings, 2> settings;
    bool timeInSeconds = false;
};
