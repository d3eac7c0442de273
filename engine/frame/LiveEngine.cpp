// The engine object and its frame: which tracks render in which order, how they reach the
// master, and the master's own chain and taps.
#include "engine/frame/LiveEngine.h"

#include "engine/mixing/Opacity.h"
#include "engine/plugins/VideoPlugin.h"
#include "engine/registry/PluginRegistry.h"
#include "engine/settings/TrackSettings.h"

#include <limits>

using quenlark::foundation::TrackOutputKey;
using quenlark::lumatrope::BlendMode;
using namespace quenlark::foundation::live;

namespace {

// The base takes a vector of ids, so the accepted ids are copied into one.
std::vector<std::int32_t> acceptedAppIdList() {
    return {acceptedAppIds.begin(), acceptedAppIds.end()};
}

// Whether the renderer's track is still there and still an audio track: one that went, or
// became another kind, lets its files, decoders and threads go.
bool rendersAudioTrack(const LiveTrackBase& renderer) {
    const auto track = renderer.getTrack();
    return track != nullptr && track->getType() == TrackTypeAudio;
}

} // namespace

void copyFbo(const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
             const std::shared_ptr<quenlark::lumatrope::Fbo>& destination) {
    source->blitTo(destination);
}

LiveEngine::LiveEngine(const quenlark::foundation::ConnectionConfig& connectionConfig)
    : LiveEngineBase(acceptedAppIdList(), connectionConfig) {
    // Every engine plug-in class is registered with the base's manager before any updatePlugins
    // call can make one.
    registerEnginePlugins(getPluginManager());
}

LiveEngine::~LiveEngine() = default;

void LiveEngine::createBlendShaders() {
    blendPasses.createBlendShaders();
}

void LiveEngine::updatePlugins(const TransportState& transport, LiveState& state) {
    getPluginManager().update(transport, state);
}

void LiveEngine::clearPlugins() {
    getPluginManager().clear();
}

// The order is relied on: index 2 is read as the Post Mixer tap by writePostMixerTap.
std::array<TrackOutputKey, 3> LiveEngine::getTapKeys(const Track& track) {
    static const quenlark::foundation::Symbol preFx("Pre FX"), postFx("Post FX"), postMixer("Post Mixer");
    return {TrackOutputKey(track.getId(), preFx), TrackOutputKey(track.getId(), postFx),
            TrackOutputKey(track.getId(), postMixer)};
}

void LiveEngine::blend(const FboPointer& source, const FboPointer& destination, float weight,
                       BlendMode mode) {
    blendPasses.blend(source, destination, weight, mode);
}

LiveEngine::TrackPointer LiveEngine::getMixDestination(const Track& track, const LiveState& state,
                                                       const TrackPointer& fallback) const {
    return mixRules.getMixDestination(track, state, fallback);
}

float LiveEngine::getMixWeight(const Track& source, const Track* destination, const LiveState& state) {
    return mixRules.getMixWeight(source, destination, state);
}

void LiveEngine::render(glm::ivec2 size, LiveState& state, const TransportState& transport) {
    const auto master = state.getMasterTrack();
    // A skipped frame returns before beginFrame and advanceFrameCounter, so the cache, memo and
    // counter stay as they were.
    if (master == nullptr || size.x < minimumRenderSide || size.y < minimumRenderSide)
        return;
    renderCache.beginFrame(size);
    mixRules.beginFrame();
    VideoPlugin::updatePlaceholderTextures(size);
    std::erase_if(audioTracks, [](const auto& entry) { return !rendersAudioTrack(*entry.second); });

    // The master's picture is cleared before anything renders, since tracks and returns are
    // blended into it through the frame.
    renderCache.getOrCreateBuffer(master->getId(), TrackSettings(*master).use32BitFbos())
        ->getCurrent()
        ->clear();
    // Copies of the lists: a plug-in may change the Live set while it renders.
    const auto tracks = state.getTrackList();
    const auto returns = state.getReturnTracks();
    const auto sidechainSources = getPluginManager().getSidechainSources();
    // Tracks whose taps a plug-in reads are rendered first, whether or not they are heard; the
    // frame memo lets the mixing below reuse those pictures.
    requestTrackTaps(tracks, sidechainSources, transport, state, false);
    requestTrackTaps(returns, sidechainSources, transport, state, true);
    // Tracks go into the master before the returns, and the master's own chain runs last, over
    // every contribution.
    mixTracksIntoMaster(master, transport, state);
    mixReturns(transport, state);
    renderMaster(master, sidechainSources, transport);

    // Buffers unused this frame are dropped, and memo entries for ids the cache no longer uses are
    // erased, so a track that comes back renders afresh.
    renderCache.removeUnused();
    std::erase_if(frameMemo, [this](const auto& entry) { return !renderCache.isUsed(entry.first); });
    advanceFrameCounter();
}

void LiveEngine::requestTrackTaps(const std::vector<TrackPointer>& tracks, const SidechainSources& sources,
                                  const TransportState& transport, LiveState& state, bool returns) {
    for (const auto& track : tracks) {
        const bool float32 = TrackSettings(*track).use32BitFbos();
        // A track is asked to render once per tap key a plug-in reads, up to three times; only the
        // first call renders.
        for (const auto& key : getTapKeys(*track)) {
            if (!sources.contains(key))
                continue;
            // The tap exists before the render, so the render can write it.
            renderCache.getOrCreateOwnTap(key, float32);
            if (returns)
                renderReturnTrack(track, transport, state, frameCounter);
            else
                renderTrack(track, transport, state, frameCounter);
        }
    }
}

void LiveEngine::mixTracksIntoMaster(const TrackPointer& master, const TransportState& transport,
                                     LiveState& state) {
    const auto tracks = state.getTrackList();
    for (const auto& track : tracks) {
        // Grouped tracks that feed their group are skipped, and only tracks whose destination is
        // the master are mixed here.
        if (track->getIsGrouped() && track->getOutputRoutingType() == Track::feedsGroupRoutingType)
            continue; // its group mixes it
        if (getMixDestination(*track, state, master) != master)
            continue;
        mixTrack(track, *master, getMixWeight(*track, master.get(), state), transport, state, frameCounter);
    }
}

void LiveEngine::mixReturns(const TransportState& transport, LiveState& state) {
    const auto returns = state.getReturnTracks();
    for (const auto& returnTrack : returns) {
        if (returnTrack->getIsGrouped())
            continue;
        const auto destination = getMixDestination(*returnTrack, state, state.getMasterTrack());
        const float weight = getMixWeight(*returnTrack, destination.get(), state);
        // The return renders whether or not it is then mixed.
        const auto picture = renderReturnTrack(returnTrack, transport, state, frameCounter);
        // Mixed only when there is a destination and either the weight is above 0 or some device
        // in the chain has a plug-in whose always-active flag is 1.
        if (destination != nullptr &&
            (weight > 0.0f || hasAlwaysActivePlugin(returnTrack->getChain().get(), 1)))
            blend(picture, renderCache.getOrCreateBuffer(destination->getId())->getCurrent(), weight,
                  TrackSettings(*returnTrack).blendMode());
    }
}

void LiveEngine::renderMaster(const TrackPointer& master, const SidechainSources& sources,
                              const TransportState& transport) {
    const bool float32 = TrackSettings(*master).use32BitFbos();
    const auto keys = getTapKeys(*master);
    // Taps a plug-in reads are made before finishTrack draws the master's chain and taps.
    for (const auto& key : keys)
        if (sources.contains(key))
            renderCache.getOrCreateOwnTap(key, float32);
    finishTrack(*master, *renderCache.getOrCreateBuffer(master->getId()), transport, frameCounter);
}

void LiveEngine::writePostMixerTap(const Track& track, const FboPointer& picture) {
    // Does nothing when the track's Post Mixer tap has not been made.
    const auto tap = renderCache.findTap(getTapKeys(track)[2]);
    if (!tap)
        return;
    // Mute counts only without solo: a muted, soloed track keeps its opacity.
    const float opacity = track.getMute() && !track.getSolo() ? 0.0f : getTrackOpacity(track);
    // Cleared first because the additive blend adds onto what the tap already holds.
    tap->clear();
    blend(picture, tap, opacity, BlendMode::Additive);
}

void LiveEngine::advanceFrameCounter() {
    // Wraps to 0 where incrementing would overflow: after a frame numbered with the largest int,
    // the next is 0.
    frameCounter = frameCounter == std::numeric_limits<int>::max() ? 0 : frameCounter + 1;
}

// Plug-ins hear each transport change before the audio renderers do.
void LiveEngine::transportStarted(const TransportState& transport) {
    getPluginManager().transportStarted(transport);
    for (const auto& [id, renderer] : audioTracks)
        renderer->transportStarted(transport);
}

void LiveEngine::transportStopped(const TransportState& transport) {
    getPluginManager().transportStopped(transport);
    for (const auto& [id, renderer] : audioTracks)
        renderer->transportStopped(transport);
}

void LiveEngine::transportJumped(const TransportState& transport) {
    getPluginManager().transportJumped(transport);
    for (const auto& [id, renderer] : audioTracks)
        renderer->transportJumped(transport);
}

// Tempo changes reach only the audio renderers, not the plug-in manager.
void LiveEngine::tempoChanged(const TransportState& transport) {
    for (const auto& [id, renderer] : audioTracks)
        renderer->tempoChanged(transport);
}
