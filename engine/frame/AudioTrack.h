#pragma once

#include "engine/frame/LiveTrackBase.h"
#include "engine/blend/ClipPasses.h"
#include "media/tracks/TrackPlayers.h"
#include "render/BlendAndResizeProcessor.h"

#include <memory>

// The renderer of an audio track: draws the clip its players show (placed by the track's
// stretch mode, turned by its quarter turns) or, while the track monitors its input, the
// pictures of its input track and of the tracks routed into it. Made by the engine at the
// track's first render, with the video back end and the GL context present.
class AudioTrack : public LiveTrackBase {
  public:
    using LiveState = quenlark::foundation::live::LiveState;
    using Track = quenlark::foundation::live::Track;
    using TransportState = quenlark::foundation::live::TransportState;

    // Throws std::logic_error when there is no video back end.
    explicit AudioTrack(const std::shared_ptr<Track>& liveTrack);

    void render(LiveEngine& engine, const TransportState& transport, LiveState& state) override;
    void transportStarted(const TransportState& transport) override;
    void transportStopped(const TransportState& transport) override;
    void transportJumped(const TransportState& transport) override;
    void tempoChanged(const TransportState& transport) override;

  private:
    using FboPointer = std::shared_ptr<quenlark::lumatrope::Fbo>;

    // Draws the input track's chosen tap and the routed tracks' "Post Mixer" taps into the
    // target; false when the track has neither, so that its clip is drawn instead.
    bool drawMonitoredInputs(LiveEngine& engine, const Track& liveTrack, const TransportState& transport,
                             LiveState& state, const FboPointer& target);
    // One input: composited fitted and centred when several are mixed, else stretched over
    // the whole target.
    void drawInput(const FboPointer& tap, const FboPointer& target, bool mixing);

    quenlark::lumatrope::TrackPlayers players;
    ClipPasses clipPasses;
    quenlark::lumatrope::BlendAndResizeProcessor inputMixer;
};
