#pragma once

#include "plugins/simpler/settings/SimplerEngineProperties.h"
#include "plugins/simpler/textures/SimplerTextureProvider.h"

#include "foundation/live/model/Adsr.h"
#include "foundation/live/model/Note.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <memory>
#include <optional>

namespace quenlark::lumatrope {

using Note = foundation::live::Note;

// What a voice draws this frame: the picture and its opacity before the engine squares it.
struct SimplerVoiceOutput {
    float amount = 0.0f;
    std::shared_ptr<Texture> texture;
};

// One note of a sampler turned into a picture: which frame of the file to show, and how
// opaque. Render thread only.
class SimplerVoice {
  public:
    explicit SimplerVoice(std::shared_ptr<SimplerTextureProvider> textureProvider);
    virtual ~SimplerVoice() = default;

    // Back to idle: the note and its note-off (and any envelope) are dropped.
    virtual void stop();
    virtual SimplerVoiceOutput render(const TransportState& transport, glm::ivec2 targetSize) = 0;
    // The voice's envelope note was used while the transport played.
    virtual bool startedDuringPlayback() const;
    virtual void noteEvent(std::shared_ptr<Note> event) = 0;

    void setTiming(const SimplerTiming& newTiming) { timing = newTiming; }
    // Ends the played region at `end` at the latest, from now on.
    void cutRegion(int end) { timing.regionEnd = std::min(timing.regionEnd, end); }
    const std::shared_ptr<Note>& getNote() const { return note; }
    const std::shared_ptr<Note>& getNoteOff() const { return noteOff; }
    const std::shared_ptr<foundation::Adsr>& getEnvelope() const { return envelope; }
    SimplerTextureProvider& getProvider() const { return *provider; }

  protected:
    std::shared_ptr<foundation::Adsr> envelope;
    SimplerTiming timing;
    std::shared_ptr<SimplerTextureProvider> provider;
    std::shared_ptr<Note> note;
    std::shared_ptr<Note> noteOff;
};

// Where a note is in the file, in seconds from where it started, and how fast it plays.
struct SimplerPlayhead {
    double position = 0.0;
    double rate = 1.0;
};

// The rate is tempo / bpm when warped, else the note's pitch from note 60 (rounded to six
// decimals) when pitched, else 1; it is reported as 0 while the transport stands still
// after the note was seen playing.
SimplerPlayhead rateAndPosition(Note& note, const TransportState& transport, const SimplerTiming& timing,
                                bool pitched);

struct SimplerFades {
    double fadeIn = 0.0;
    double fadeOut = 0.0;
};

// Fade times in seconds, the fade-out at most `limit`.
SimplerFades fadeTimes(const SimplerFadeTimes& times, const TransportState& transport, double limit);

// The opacity at `position`: faded in from the start and out towards the end of the played
// length, which a note-off shortens; scaled by the note's velocity.
float fadeAmount(double position, double rate, const Note& note, const Note* released, double length,
                 const SimplerFades& fades);

} // namespace quenlark::lumatrope
