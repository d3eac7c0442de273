/*
 * Track operations that need the whole LiveState: turning id lists into shared clip slots and
 * clips, finding a group's children, and walking outward through the groups a track feeds. The
 * crossfade and volume walks follow outputRoutingTrack and multiply one factor per group. The mute
 * walk steps back through the track list to each enclosing group. The two recursive walks stop at
 * a guard keyed on the track and at walkDepthLimit, and then answer 1, which leaves the product
 * unchanged.
 */
#include "foundation/live/model/Track.h"

#include "foundation/live/model/Chain.h"
#include "foundation/live/model/IdList.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/WalkLimits.h"
#include "foundation/util/OverflowProtector.h"

#include <algorithm>
#include <iterator>

namespace quenlark::foundation::live {

// Replaces the whole list, resolving each id through the state's getOrCreateClipSlot in the given
// order.
void Track::setClipSlots(LiveState& state, const std::vector<uint64_t>& ids) {
    clipSlots = objectsForIds(ids, [&](uint64_t slotId) { return state.getOrCreateClipSlot(slotId); });
}

void Track::setArrangementClips(LiveState& state, const std::vector<uint64_t>& ids) {
    arrangementClips = objectsForIds(ids, [&](uint64_t clipId) { return state.getOrCreateClip(clipId); });
}

// Indices outside 0..11, such as -1 or 12, are dropped without a change.
void Track::setSend(int index, float level) {
    if (index >= 0 && index < static_cast<int>(sendCount))
        sends[static_cast<std::size_t>(index)] = level;
}

std::vector<std::shared_ptr<Track>> Track::getGroupChildren(const LiveState& state) const {
    std::vector<std::shared_ptr<Track>> children;
    // Any track that is not a group has no children, even if other tracks name it as their group.
    if (type != TrackTypeGroup)
        return children;
    const auto& tracks = state.getTrackList();
    // First pass: the tracks whose groupTrack equals this track's id.
    for (const auto& track : tracks)
        if (track->groupTrack == static_cast<int64_t>(id))
            children.push_back(track);
    // If any track in the set carries a group id, the id match is taken as the complete answer,
    // even when it is empty; the positional fallback is used only when no track has one.
    if (std::any_of(tracks.begin(), tracks.end(), [](const auto& track) { return track->groupTrack != 0; }))
        return children;
    // Without group ids from Live: the grouped tracks that follow the group.
    auto position =
        std::find_if(tracks.begin(), tracks.end(), [this](const auto& track) { return track.get() == this; });
    if (position == tracks.end())
        return children;
    // Takes the unbroken run of grouped tracks right after the group: for [G, a, b, c] with a and
    // b grouped, the result is a and b, and the run stops at c.
    for (++position; position != tracks.end() && (*position)->isGrouped; ++position)
        children.push_back(*position);
    return children;
}

// Example with the crossfader at 0.25: mode 0 gives A 0.75 and B 1.25, which clamps to 1; mode 1
// gives A 0.375 and B 0.625. An assign of 1 gives 1 in every mode.
float Track::crossfadeGain(int curveMode, int assign, float position) {
    constexpr int sideA = 0, sideB = 2;
    float gain = 1.0f;
    if (curveMode == 0 && assign == sideA)
        gain = 1.0f - position;
    else if (curveMode == 0 && assign == sideB)
        gain = position + 1.0f;
    else if (curveMode == 1 && assign == sideA)
        gain = (1.0f - position) / 2.0f;
    else if (curveMode == 1 && assign == sideB)
        gain = (position + 1.0f) / 2.0f;
    return std::clamp(gain, 0.0f, 1.0f);
}

float Track::getCrossfadeGain(int curveMode, const LiveState& state) const {
    return crossfadeGainThroughGroups(curveMode, state, 0);
}

float Track::crossfadeGainThroughGroups(int curveMode, const LiveState& state, int depth) const {
    OverflowProtector guard(this, walkRevisitLimit);
    // Answering 1 makes a looped or overdeep chain contribute nothing to the product, so the
    // result stays finite.
    if (guard.hasOverflowed() || depth > walkDepthLimit)
        return 1.0f; // a routing loop, or groups nested past belief, sent by a faulty peer
    const auto& master = state.getMasterTrack();
    // Without a master track the crossfader is taken as 0.
    float gain = crossfadeGain(curveMode, crossfadeAssign, master != nullptr ? master->crossfader : 0.0f);
    if (const auto group = getOutputGroup(state))
        gain *= group->crossfadeGainThroughGroups(curveMode, state, depth + 1);
    return gain;
}

float Track::getEffectiveVolume(const LiveState& state) const {
    return effectiveVolumeThroughGroups(state, 0);
}

// Example: a track at 0.85 inside a group at 0.5 that feeds the master gives 0.425.
float Track::effectiveVolumeThroughGroups(const LiveState& state, int depth) const {
    OverflowProtector guard(this, walkRevisitLimit);
    if (guard.hasOverflowed() || depth > walkDepthLimit)
        return 1.0f; // a routing loop, or groups nested past belief, sent by a faulty peer
    const auto group = getOutputGroup(state);
    return group != nullptr ? volume * group->effectiveVolumeThroughGroups(state, depth + 1) : volume;
}

// Walks outward one enclosing group at a time and stops at the first group that silences the path.
bool Track::isMutedByGroup(const Track* destination, const LiveState& state) const {
    const auto& tracks = state.getTrackList();
    auto position =
        std::find_if(tracks.begin(), tracks.end(), [this](const auto& track) { return track.get() == this; });
    // A track missing from the list is never muted by a group.
    if (position == tracks.end())
        return false;
    // Out through the enclosing groups, each earlier in the list than the last: one pass
    // back through the list, however deeply the groups nest.
    for (const Track* member = this; member->isGrouped;) {
        // A reverse iterator made from position starts at the element before it, so the nearest
        // group above the current member is found.
        const auto reversed = std::find_if(std::make_reverse_iterator(position), tracks.rend(),
                                           [](const auto& track) { return track->type == TrackTypeGroup; });
        // A member not routed into its group escapes that group's mute, so the walk ends.
        if (reversed == tracks.rend() || member->outputRoutingType != feedsGroupRoutingType)
            return false;
        // Converts back to a forward iterator on the group itself, so the next search starts above
        // that group.
        position = std::prev(reversed.base());
        const Track& group = **position;
        if (group.mute && !group.solo)
            return true;
        // A group muted only by another track's solo still passes audio to a soloed destination.
        if (group.mutedViaSolo && (destination == nullptr || !destination->solo))
            return true;
        member = &group;
    }
    return false;
}

// Only a group counts as an output group: routing to a return track or the master gives null,
// which ends both walks.
std::shared_ptr<Track> Track::getOutputGroup(const LiveState& state) const {
    auto track = state.getTrack(static_cast<uint64_t>(outputRoutingTrack));
    return track != nullptr && track->type == TrackTypeGroup ? track : nullptr;
}

} // namespace quenlark::foundation::live
