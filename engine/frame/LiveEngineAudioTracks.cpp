// Audio tracks: their renderers, made and dropped with their tracks, and the monitored
// inputs the frame renders before it hands their taps to the renderer.
#include "engine/frame/LiveEngine.h"

#include "engine/tracks/AudioTrack.h"
#include "engine/tracks/InputMonitoring.h"
#include "foundation/diagnostics/Console.h"
#include "foundation/util/OverflowProtector.h"

#include <stdexcept>

using quenlark::foundation::OverflowProtector;
using quenlark::foundation::TrackOutputKey;
using namespace quenlark::foundation::live;

namespace {

// Monitoring that leads back to its own track (an input or sender routed from the track
// itself, or a loop through other tracks) renders that track again, nested, before the
// track has finished; the renderer's inputs nest at most this deep, and the level past it
// draws no more inputs. A loop is only ever sent by Live's routing, so it must end.
constexpr std::uint64_t monitoringDepthLimit = 2;

} // namespace

void LiveEngine::renderAudioTrack(const TrackPointer& track, const FboPointer& target,
                                  const TransportState& transport, LiveState& state, int frame) {
    auto* renderer = getOrCreateAudioTrack(track);
    if (renderer == nullptr) {
        target->clear();
        return;
    }
    renderer->update(transport);
    if (renderer->showsInputs() && drawMonitoredInputs(*track, *renderer, target, transport, state, frame))
        return;
    renderer->drawClip(target);
}

bool LiveEngine::drawMonitoredInputs(const Track& track, LiveTrackBase& renderer, const FboPointer& target,
                                     const TransportState& transport, LiveState& state, int frame) {
    const auto inputs = findMonitoredInputs(track, state);
    if (inputs.empty())
        return false;
    const bool mixing = inputs.mixing();
    if (mixing)
        target->clear();
    // Each input is drawn as soon as it has rendered, before the next renders: an input
    // that leads back here redraws this track's picture in between.
    if (inputs.source) {
        const OverflowProtector guard(&renderer, monitoringDepthLimit);
        if (guard.hasOverflowed())
            return true;
        renderTrack(inputs.source, transport, state, frame);
        renderer.drawInput(renderCache.getOrCreateTap(
                               TrackOutputKey(inputs.source->getId(), track.getInputRoutingChannel()), false),
                           target, mixing);
    }
    if (!inputs.senders.empty()) {
        const OverflowProtector guard(&renderer, monitoringDepthLimit);
        if (guard.hasOverflowed())
            return true;
        for (const auto& sender : inputs.senders) {
            renderTrack(sender, transport, state, frame);
            renderer.drawInput(renderCache.getOrCreateTap(getTapKeys(*sender)[2], false), target, mixing);
        }
    }
    return true;
}

LiveTrackBase* LiveEngine::getOrCreateAudioTrack(const TrackPointer& track) {
    const auto found = audioTracks.find(track->getId());
    if (found != audioTracks.end()) {
        if (found->second->getTrack() == track && track->getType() == TrackTypeAudio)
            return found->second.get();
        // The Live set replaced the track object under this id (its clips are new too), or
        // the track became another kind.
        audioTracks.erase(found);
    }
    if (track->getType() != TrackTypeAudio)
        return nullptr;
    auto renderer = makeAudioTrack(track);
    if (!renderer)
        return nullptr;
    return audioTracks.emplace(track->getId(), std::move(renderer)).first->second.get();
}

std::unique_ptr<LiveTrackBase> LiveEngine::makeAudioTrack(const TrackPointer& track) {
    try {
        return std::make_unique<AudioTrack>(track);
    } catch (const std::logic_error& error) {
        if (!reportedMissingRenderer)
            quenlark::foundation::Console::write(quenlark::foundation::ConsoleMessage(
                2, std::string("Audio tracks show no clips: ") + error.what()));
        reportedMissingRenderer = true;
        return nullptr;
    }
}
