/*
 * Renders an audio track each frame: its players are updated with the track's time offset, then
 * its monitored inputs or its current clip texture are drawn into the track's current frame
 * buffer. Monitored inputs render their own tracks through the engine and are read from the render
 * cache's taps. A single input is copied over the target; several are composited, fitted, by the
 * input mixer. An overflow guard keyed on this renderer stops nested monitoring that leads back to
 * the same track.
 */
#include "engine/frame/AudioTrack.h"

#include "engine/blend/StretchRect.h"
#include "engine/frame/LiveEngine.h"
#include "engine/mixing/MixRules.h"
#include "engine/settings/TrackSettings.h"
#include "engine/tracks/InputMonitoring.h"
#include "foundation/util/OverflowProtector.h"

using quenlark::foundation::OverflowProtector;
using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;

namespace {

// Nested entries of one renderer's monitoring (an input routed back into its own track);
// the entry past this many draws nothing more.
constexpr std::uint64_t monitoringDepthLimit = 2;
constexpr int addPlusMixing = 0;

} // namespace

AudioTrack::AudioTrack(const std::shared_ptr<Track>& liveTrack)
    : LiveTrackBase(liveTrack), inputMixer(addPlusMixing) {}

void AudioTrack::render(LiveEngine& engine, const TransportState& transport, LiveState& state) {
    const auto liveTrack = getTrack();
    if (!liveTrack)
        return;
    const TrackSettings settings(*liveTrack);
    players.update(liveTrack, transport, settings.timeOffsetSeconds());
    const auto target =
        engine.getRenderCache().getOrCreateBuffer(liveTrack->getId(), settings.use32BitFbos())->getCurrent();
    // Inputs are drawn only when the track monitors and follows routings; when they give nothing,
    // the clip is drawn instead.
    if (monitorsInput(*liveTrack, players.isPlaying()) && settings.followRoutings() &&
        drawMonitoredInputs(engine, *liveTrack, transport, state, target))
        return;
    clipPasses.draw(target, players.getTexture(), settings.quarterTurns(), settings.stretchMode());
}

bool AudioTrack::drawMonitoredInputs(LiveEngine& engine, const Track& liveTrack,
                                     const TransportState& transport, LiveState& state,
                                     const FboPointer& target) {
    static const Symbol postMixer("Post Mixer");
    const auto source = state.getTrack(static_cast<std::uint64_t>(liveTrack.getInputRoutingTrack()));
    const auto senders = getSendingTracks(liveTrack, state);
    if (!source && senders.empty())
        return false;
    // Example: a source alone or a single sender alone is a plain copy; a source with a sender, or
    // two senders, mixes.
    const bool mixing = senders.size() >= 2 || (source && !senders.empty());
    // Composited inputs draw over the target, so it is cleared first. A single input needs no
    // clear, since its copy covers the whole target.
    if (mixing)
        target->clear();
    auto& cache = engine.getRenderCache();
    if (source) {
        const OverflowProtector guard(this, monitoringDepthLimit);
        // Past the depth limit nothing more is drawn, yet the method still returns true, so the
        // clip is not drawn over the nested picture.
        if (guard.hasOverflowed())
            return true;
        engine.renderTrack(source, transport, state, engine.getFrameCounter());
        drawInput(
            cache.getOrCreateTap(TrackOutputKey(source->getId(), liveTrack.getInputRoutingChannel()), false),
            target, mixing);
    }
    if (!senders.empty()) {
        const OverflowProtector guard(this, monitoringDepthLimit);
        if (guard.hasOverflowed())
            return true;
        for (const auto& sender : senders) {
            engine.renderTrack(sender, transport, state, engine.getFrameCounter());
            drawInput(cache.getOrCreateTap(TrackOutputKey(sender->getId(), postMixer), false), target,
                      mixing);
        }
    }
    return true;
}

void AudioTrack::drawInput(const FboPointer& tap, const FboPointer& target, bool mixing) {
    if (!mixing) {
        tap->blitTo(target);
        return;
    }
    const glm::vec4 rect = fitRect(glm::vec2(tap->getSize()), glm::vec2(target->getSize()));
    // Example: a 1920x1080 tap in a 1000x1000 target is drawn at size 1000x562.5.
    inputMixer.draw(target, tap->getColorTexture(), 1.0f, glm::vec2(rect.z - rect.x, rect.w - rect.y));
}

void AudioTrack::transportStarted(const TransportState& transport) {
    players.transportStarted(transport);
}

void AudioTrack::transportStopped(const TransportState& transport) {
    players.transportStopped(transport);
}

void AudioTrack::transportJumped(const TransportState& transport) {
    players.transportJumped(transport);
}

void AudioTrack::tempoChanged(const TransportState& transport) {
    players.tempoChanged(transport);
}
