/*
 * Decides where each track's picture is mixed, at what weight, and whether a track can carry video
 * at all. getMixWeight gates every weight on trackHasVideo. That walk covers clips, input
 * routings, senders, group children and return sends recursively, memoising each answer per track
 * and depth in videoMemo. Depth grows only along input routings and return-to-return sends. Groups
 * and returns reached at depth 2 or more count as carrying video, and an overflowing walk answers
 * true.
 */
#include "engine/mixing/MixRules.h"

#include "engine/blend/BlendWeight.h"
#include "engine/mixing/Opacity.h"
#include "engine/settings/EngineDefaults.h"
#include "engine/settings/TrackSettings.h"
#include "foundation/live/model/WalkLimits.h"
#include "foundation/util/OverflowProtector.h"

#include <algorithm>

using quenlark::foundation::OverflowProtector;
using namespace quenlark::foundation::live;

namespace {

constexpr int outputToMaster = 0;
constexpr int outputToTrack = 4;

// The group a track feeding its group goes to: the one its group id names, or without
// an id the nearest group before it in the track list.
std::shared_ptr<Track> enclosingGroup(const Track& track, const LiveState& state) {
    // A group id wins. Otherwise the list is searched backwards from the entry before the track,
    // so in [G1, A, G2, B] B goes to G2; a track not in the list has no group.
    if (track.getGroupTrack() != 0)
        return state.getTrack(static_cast<std::uint64_t>(track.getGroupTrack()));
    const auto& tracks = state.getTrackList();
    const auto position =
        std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t.get() == &track; });
    if (position == tracks.end())
        return nullptr;
    const auto group = std::find_if(std::make_reverse_iterator(position), tracks.rend(),
                                    [](const auto& t) { return t->getType() == TrackTypeGroup; });
    return group == tracks.rend() ? nullptr : *group;
}

// Solo overrides the track's own mute; muting by another track's solo is checked separately.
bool isMuted(const Track& track) {
    return track.getMute() && !track.getSolo();
}

// A session clip or an arrangement clip that names a file counts; clips with an empty file path do
// not.
bool hasClipFile(const Track& track) {
    for (const auto& slot : track.getClipSlots())
        if (slot->hasClip() && !slot->getClip()->getFilePath().empty())
            return true;
    const auto& clips = track.getArrangementClips();
    return std::any_of(clips.begin(), clips.end(),
                       [](const auto& clip) { return !clip->getFilePath().empty(); });
}

} // namespace

int returnIndex(const Track& returnTrack, const LiveState& state) {
    const auto& returns = state.getReturnTracks();
    const auto found = std::find_if(returns.begin(), returns.end(),
                                    [&](const auto& track) { return track.get() == &returnTrack; });
    return found == returns.end() ? -1 : static_cast<int>(found - returns.begin());
}

float sendLevel(const Track& track, int index) {
    // Live may list more returns than a track has sends; those get nothing.
    if (index < 0 || index >= static_cast<int>(Track::sendCount))
        return 0.0f;
    return track.getSends()[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<Track>> getSendingTracks(const Track& track, const LiveState& state) {
    std::vector<std::shared_ptr<Track>> senders;
    for (const auto& candidate : state.getTrackList())
        if (candidate->getOutputRoutingType() == outputToTrack &&
            candidate->getOutputRoutingTrack() == static_cast<std::int64_t>(track.getId()) &&
            !candidate->getMutedViaSolo())
            senders.push_back(candidate);
    return senders;
}

MixRules::TrackPointer MixRules::getMixDestination(const Track& track, const LiveState& state,
                                                   const TrackPointer& fallback) const {
    // Routing to a group or to the master is honoured regardless of settings; any other routing is
    // followed only with the followroutings setting.
    switch (track.getOutputRoutingType()) {
    case Track::feedsGroupRoutingType:
        return enclosingGroup(track, state);
    case outputToMaster:
        return state.getMasterTrack();
    default:
        break;
    }
    if (TrackSettings(track).followRoutings())
        return state.getTrack(static_cast<std::uint64_t>(track.getOutputRoutingTrack()));
    return fallback;
}

std::vector<MixRules::TrackPointer> MixRules::getMixedChildren(const Track& group,
                                                               const LiveState& state) const {
    auto children = group.getGroupChildren(state);
    // Drops the children that feed a group other than this one, the members of nested groups.
    // Children routed elsewhere stay, and getMixDestination places them.
    std::erase_if(children, [&](const auto& child) {
        return child->getOutputRoutingType() == Track::feedsGroupRoutingType &&
               enclosingGroup(*child, state).get() != &group;
    });
    return children;
}

float MixRules::getMixWeight(const Track& source, const Track* destination, const LiveState& state) {
    // A source that is muted (solo aside) or cannot carry video weighs 0 before any level is
    // computed.
    if (destination == nullptr || isMuted(source) || !trackHasVideo(&source, state, 0))
        return 0.0f;
    float weight = 0.0f;
    if (destination->getType() == TrackTypeReturn) {
        weight = returnWeight(source, *destination, state);
    } else if (!source.getMutedViaSolo()) {
        const auto& master = state.getMasterTrack();
        // The crossfade gain uses the master's crossfader, or 0 without a master. Linked volume
        // then scales it by the fader's opacity.
        const float gain = Track::crossfadeGain(crossfadeCurveMode(), source.getCrossfadeAssign(),
                                                master != nullptr ? master->getCrossfader() : 0.0f);
        weight = TrackSettings(source).linkVolume() ? gain * volumeOpacity(source.getVolume()) : gain;
    }
    // muteVideo zeroes the weight last, overriding every path above.
    return TrackSettings(source).muteVideo() ? 0.0f : quenlark::lumatrope::usableWeight(weight);
}

float MixRules::returnWeight(const Track& source, const Track& destination, const LiveState& state) const {
    // returnIndex gives -1 for a return missing from the list, which sendLevel turns into 0.
    const float level = sendLevel(source, returnIndex(destination, state));
    // Only a grouped track can be silenced by its group; the check walks the track list.
    if (level == 0.0f || (source.getIsGrouped() && source.isMutedByGroup(&destination, state)))
        return 0.0f;
    // Send type 1 scales the level by effective volume times crossfade gain: level 0.5, volume 0.8
    // and gain 1 give 0.4 without linked volume. Other types use the bare send level.
    if (TrackSettings(destination).returnSendType() != 1)
        return level;
    const float volume =
        source.getEffectiveVolume(state) * source.getCrossfadeGain(crossfadeCurveMode(), state);
    return TrackSettings(source).linkVolume() ? level * volumeOpacity(volume) : level * volume;
}

bool MixRules::trackHasVideo(const Track* track, const LiveState& state, int depth) {
    if (track == nullptr)
        return false;
    OverflowProtector guard(track, walkRevisitLimit);
    // Answering true on overflow keeps getMixWeight from forcing a looped track's weight to 0.
    if (guard.hasOverflowed())
        return true;
    // Depth is part of the key because the depth cut-offs can make one track answer differently at
    // different depths.
    const auto key = std::make_pair(track, depth);
    if (const auto known = videoMemo.find(key); known != videoMemo.end())
        return known->second;
    // The answer is stored only once the walk below it ends, so a re-entered track recomputes
    // until the guard stops it.
    const bool answer = computeTrackHasVideo(*track, state, depth);
    videoMemo.emplace(key, answer);
    return answer;
}

bool MixRules::computeTrackHasVideo(const Track& track, const LiveState& state, int depth) {
    if (track.getChain() != nullptr && track.getChain()->hasVideoDevices())
        return true;
    switch (track.getType()) {
    case TrackTypeAudio:
        return audioTrackHasVideo(track, state, depth);
    case TrackTypeGroup: {
        // Children are asked at the group's own depth, so nesting groups does not count towards
        // the limit.
        if (depth >= 2)
            return true;
        const auto children = track.getGroupChildren(state);
        return std::any_of(children.begin(), children.end(),
                           [&](const auto& child) { return trackHasVideo(child.get(), state, depth); });
    }
    case TrackTypeReturn:
        return depth >= 2 || returnTrackHasVideo(track, state, depth);
    case TrackTypeMaster:
        return true;
    default:
        return false;
    }
}

bool MixRules::audioTrackHasVideo(const Track& track, const LiveState& state, int depth) {
    if (hasClipFile(track))
        return true;
    // Without followroutings the source id is 0 rather than the input routing; with it, the source
    // is checked one step deeper.
    const auto sourceId = TrackSettings(track).followRoutings() ? track.getInputRoutingTrack() : 0;
    const auto source = state.getTrack(static_cast<std::uint64_t>(sourceId));
    if (source != nullptr && trackHasVideo(source.get(), state, depth + 1))
        return true;
    const auto senders = getSendingTracks(track, state);
    return std::any_of(senders.begin(), senders.end(),
                       [&](const auto& sender) { return trackHasVideo(sender.get(), state, 0); });
}

bool MixRules::returnTrackHasVideo(const Track& track, const LiveState& state, int depth) {
    const int index = returnIndex(track, state);
    if (index < 0)
        return false;
    // Tracks sending a positive level are asked at depth 0, and returns feeding this one a step
    // deeper, so return-to-return chains stop at depth 2.
    for (const auto& sender : state.getTrackList())
        if (sendLevel(*sender, index) > 0.0f && trackHasVideo(sender.get(), state, 0))
            return true;
    for (const auto& sender : state.getReturnTracks())
        if (sendLevel(*sender, index) > 0.0f && trackHasVideo(sender.get(), state, depth + 1))
            return true;
    return false;
}
