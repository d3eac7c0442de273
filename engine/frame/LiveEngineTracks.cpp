// Rendering one track by its kind, returns from the sends they receive, and the stages
// every track ends with.
#include "engine/frame/LiveEngine.h"

#include "engine/settings/TrackSettings.h"

using namespace quenlark::foundation::live;

LiveEngine::FboPointer LiveEngine::renderTrack(const TrackPointer& track, const TransportState& transport,
                                               LiveState& state) {
    // Renders at the engine's current frameCounter, so a track already drawn in this frame is not
    // drawn again.
    return renderTrack(track, transport, state, frameCounter);
}

LiveEngine::FboPointer LiveEngine::renderTrack(const TrackPointer& track, const TransportState& transport,
                                               LiveState& state, int frame) {
    const auto buffer = renderCache.getOrCreateBuffer(track->getId(), TrackSettings(*track).use32BitFbos());
    const int kind = track->getType();
    // Returns and the master are not rendered here, and a track already rendered this frame is
    // reused. Either way the picture as it stands is handed back.
    if (kind == TrackTypeReturn || kind == TrackTypeMaster || !needsRender(track->getId(), frame))
        return buffer->getCurrent();
    switch (kind) {
    case TrackTypeAudio:
        renderAudioTrack(track, buffer->getCurrent(), transport, state, frame);
        break;
    case TrackTypeMidi:
        // The instrument draws onto a cleared picture; with no instrument the track stays cleared,
        // and a failing one clears it again.
        buffer->getCurrent()->clear();
        renderInstrument(track->getChain().get(), transport, buffer->getCurrent());
        break;
    case TrackTypeGroup:
        renderGroupChildren(track, *buffer, transport, state, frame);
        break;
    // Other kinds go straight to finishTrack with the picture their buffer already held.
    default:
        break;
    }
    return finishTrack(*track, *buffer, transport, frame);
}

void LiveEngine::renderGroupChildren(const TrackPointer& group, DoubleBuffer& buffer,
                                     const TransportState& transport, LiveState& state, int frame) {
    // Marked first, so that a child routed back into its group cannot render it again.
    frameMemo[group->getId()] = frame;
    buffer.getCurrent()->clear();
    const auto& master = state.getMasterTrack();
    for (const auto& child : mixRules.getMixedChildren(*group, state)) {
        // With the group as fallback, a child routed neither to a group nor to the master, and not
        // following routings, is mixed into this group.
        const auto destination = getMixDestination(*child, state, group);
        // A child whose output goes to the master is mixed there once, by the frame.
        if (destination == nullptr || destination == master)
            continue;
        mixTrack(child, *destination, getMixWeight(*child, destination.get(), state), transport, state,
                 frame);
    }
}

LiveEngine::FboPointer LiveEngine::renderReturnTrack(const TrackPointer& returnTrack,
                                                     const TransportState& transport, LiveState& state,
                                                     int frame) {
    const auto buffer =
        renderCache.getOrCreateBuffer(returnTrack->getId(), TrackSettings(*returnTrack).use32BitFbos());
    if (!needsRender(returnTrack->getId(), frame))
        return buffer->getCurrent();
    // A return starts cleared and receives only sends before its own chain runs.
    buffer->getCurrent()->clear();
    mixSendsIntoReturn(returnTrack, *buffer, transport, state, frame);
    return finishTrack(*returnTrack, *buffer, transport, frame);
}

void LiveEngine::mixSendsIntoReturn(const TrackPointer& returnTrack, DoubleBuffer& buffer,
                                    const TransportState& transport, LiveState& state, int frame) {
    const auto tracks = state.getTrackList();
    // Each track is rendered if it has not been yet this frame, then blended at its send weight.
    for (const auto& track : tracks)
        mixTrack(track, *returnTrack, getMixWeight(*track, returnTrack.get(), state), transport, state,
                 frame);
    // Other returns contribute their picture as it stands: one that renders later in the
    // frame gives its previous frame. A return's send to itself would double it: skipped.
    const auto returns = state.getReturnTracks();
    for (const auto& other : returns) {
        if (other == returnTrack)
            continue;
        const float weight = getMixWeight(*other, returnTrack.get(), state);
        if (contributes(*other, weight)) {
            const auto otherBuffer =
                renderCache.getOrCreateBuffer(other->getId(), TrackSettings(*other).use32BitFbos());
            blend(otherBuffer->getCurrent(), buffer.getCurrent(), weight, TrackSettings(*other).blendMode());
        }
    }
}

// An always-active plug-in makes a track render even at weight 0, so the plug-in still runs each
// frame.
bool LiveEngine::contributes(const Track& track, float weight) const {
    return weight > 0.0f || hasAlwaysActivePlugin(track.getChain().get(), 1);
}

void LiveEngine::mixTrack(const TrackPointer& track, const Track& destination, float weight,
                          const TransportState& transport, LiveState& state, int frame) {
    if (!contributes(*track, weight))
        return;
    const auto picture = renderTrack(track, transport, state, frame);
    // The depth-agnostic lookup leaves the destination's buffer in whatever depth its own render
    // chose instead of replacing it.
    blend(picture, renderCache.getOrCreateBuffer(destination.getId())->getCurrent(), weight,
          TrackSettings(*track).blendMode());
}

// The picture arrives in getCurrent(), and the first tap gets it before the effects. The swap
// moves it to getOther(), where renderChain reads it, and the second tap gets the chain's output.
// Taps are written only when something has already created them.
LiveEngine::FboPointer LiveEngine::finishTrack(const Track& track, DoubleBuffer& buffer,
                                               const TransportState& transport, int frame) {
    const auto keys = getTapKeys(track);
    if (const auto tap = renderCache.findTap(keys[0]))
        copyFbo(buffer.getCurrent(), tap);
    buffer.swap();
    renderChain(track.getChain().get(), transport, buffer);
    if (const auto tap = renderCache.findTap(keys[1]))
        copyFbo(buffer.getCurrent(), tap);
    writePostMixerTap(track, buffer.getCurrent());
    // Ordinary tracks are marked here, last; a group was already marked before its children.
    frameMemo[track.getId()] = frame;
    return buffer.getCurrent();
}

// An id never rendered, or last rendered in another frame, needs rendering.
bool LiveEngine::needsRender(std::uint64_t trackId, int frame) const {
    const auto found = frameMemo.find(trackId);
    return found == frameMemo.end() || found->second != frame;
}
