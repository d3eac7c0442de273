#pragma once

#include "engine/blend/ClipPasses.h"
#include "engine/tracks/LiveTrackBase.h"
#include "media/tracks/TrackPlayers.h"
#include "render/BlendAndResizeProcessor.h"

#include <memory>

// The renderer of an audio track: draws the clip its players show (placed by the track's
// stretch mode, turned by its quarter turns) or, while the track monitors its input, the
// finished taps of its input track and of the tracks routed into it, as the engine hands
// them over. Made by the engine at the track's first render, with the video back end and
// the GL context present.
class AudioTrack : public LiveTrackBase {
  public:
    using Track = quenlark::foundation::live::Track;

    // Throws std::logic_error when there is no video back end.
    explicit AudioTrack(const std::shared_ptr<Track>& liveTrack);

    void update(const TransportState& transport) override;
    // While its monitoring state says so (see monitorsInput) and it follows routings.
    bool showsInputs() const override;
    void drawClip(const FboPointer& target) override;
    void drawInput(const FboPointer& tap, const FboPointer& target, bool mixing) override;

    void transportStarted(const TransportState& transport) override;
    void transportStopped(const TransportState& transport) override;
    void transportJumped(const TransportState& transport) override;
    void tempoChanged(const TransportState& transport) override;

  private:
    quenlark::lumatrope::TrackPlayers players;
    ClipPasses clipPasses;
    quenlark::lumatrope::BlendAndResizeProcessor inputMixer;
};
