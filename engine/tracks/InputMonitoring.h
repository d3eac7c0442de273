#pragma once

#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/Track.h"

#include <memory>
#include <vector>

// Whether an audio track shows its monitored input rather than its clip: monitoring "in"
// (0) always, "auto" (1) while the track is armed and no clip plays, "off" (2) never.
bool monitorsInput(const quenlark::foundation::live::Track& track, bool clipPlaying);

// The tracks whose pictures a monitoring audio track shows: its input track (the tap its
// input channel names), then the tracks routed into it (their "Post Mixer" taps, in
// track list order; see getSendingTracks). Either may lead back to the track itself.
struct MonitoredInputs {
    using TrackPointer = std::shared_ptr<quenlark::foundation::live::Track>;

    TrackPointer source; // empty when the input names no track of the set
    std::vector<TrackPointer> senders;

    bool empty() const { return !source && senders.empty(); }
    // Several inputs are composited over a cleared picture; one alone is copied over it.
    bool mixing() const { return senders.size() >= 2 || (source && !senders.empty()); }
};

MonitoredInputs findMonitoredInputs(const quenlark::foundation::live::Track& track,
                                    const quenlark::foundation::live::LiveState& state);
