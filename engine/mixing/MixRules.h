#pragma once

#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/Track.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Where each track of the Live set is mixed and how strongly: the destination its routing
// names, the weight its mixer, crossfader, sends and settings give, and whether it can
// carry a picture at all. Answers of `trackHasVideo` are remembered until `beginFrame`,
// so one frame asks the Live set each question once. Message thread only.
class MixRules {
  public:
    using LiveState = quenlark::foundation::live::LiveState;
    using Track = quenlark::foundation::live::Track;
    using TrackPointer = std::shared_ptr<Track>;

    // Forgets the remembered answers; the Live set may have changed.
    void beginFrame() { videoMemo.clear(); }

    // The track the output goes to: the enclosing group for routing 5 (without group ids
    // from Live, the nearest group before the track), the master for routing 0, else with
    // "followroutings" the track its output names (empty when there is none), else
    // `fallback`.
    TrackPointer getMixDestination(const Track& track, const LiveState& state,
                                   const TrackPointer& fallback) const;

    // The children the group mixes: its group children, without the members of a group
    // nested in it, which that group mixes. (Without group ids from Live a group's children
    // are all the grouped tracks after it, its nested groups' members too.)
    std::vector<TrackPointer> getMixedChildren(const Track& group, const LiveState& state) const;

    // The weight in [0, 1] with which `source` is mixed into `destination` (0: not mixed).
    float getMixWeight(const Track& source, const Track* destination, const LiveState& state);

    // Whether the track can carry a picture: its chain holds video devices, or it is an
    // audio track with a clip file or a source or sender that has video, a group with such
    // a child, a return fed by such a send, or the master. `depth` counts the routing
    // steps walked so far; a walk that meets a track too often answers true.
    bool trackHasVideo(const Track* track, const LiveState& state, int depth);

  private:
    float returnWeight(const Track& source, const Track& destination, const LiveState& state) const;
    bool computeTrackHasVideo(const Track& track, const LiveState& state, int depth);
    bool audioTrackHasVideo(const Track& track, const LiveState& state, int depth);
    bool returnTrackHasVideo(const Track& track, const LiveState& state, int depth);

    std::map<std::pair<const Track*, int>, bool> videoMemo;
};

// The tracks of the track list, in order, whose output goes to `track` (routing 4 naming
// its id) and that are not muted by another track's solo.
std::vector<std::shared_ptr<quenlark::foundation::live::Track>>
getSendingTracks(const quenlark::foundation::live::Track& track,
                 const quenlark::foundation::live::LiveState& state);

// The position of the return in the Live set's return list, or -1.
int returnIndex(const quenlark::foundation::live::Track& returnTrack,
                const quenlark::foundation::live::LiveState& state);

// The track's send level to the return at that index; 0 for an index without a send.
float sendLevel(const quenlark::foundation::live::Track& track, int index);
