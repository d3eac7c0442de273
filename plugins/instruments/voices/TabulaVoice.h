#pragma once

#include "foundation/live/model/Adsr.h"
#include "foundation/live/model/Note.h"
#include "plugins/instruments/voices/VoiceEnvelopeSettings.h"

#include <array>
#include <memory>

// One sounding note of a note instrument: envelope 0 drives its opacity, envelope 1 its size.
class TabulaVoice {
  public:
    static constexpr int opacityEnvelope = 0;
    static constexpr int sizeEnvelope = 1;

    TabulaVoice(std::shared_ptr<quenlark::foundation::live::Note> startingNote,
                const std::array<VoiceEnvelopeSettings, 2>& settings);

    // Starts the release of both envelopes at the note's time; a released voice ignores it.
    void noteOff(const quenlark::foundation::live::Note& note);

    quenlark::foundation::Adsr& getEnvelope(int index) { return envelopes[index]; }
    const quenlark::foundation::Adsr& getEnvelope(int index) const { return envelopes[index]; }
    const std::shared_ptr<quenlark::foundation::live::Note>& getNote() const { return note; }
    bool isReleased() const { return released; }

  private:
    std::array<quenlark::foundation::Adsr, 2> envelopes;
    std::shared_ptr<quenlark::foundation::live::Note> note;
    bool released = false;
};
