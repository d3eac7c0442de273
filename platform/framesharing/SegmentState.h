#pragma once

#include "platform/framesharing/SegmentHeader.h"
#include "platform/framesharing/SharedSegment.h"

namespace quenlark::platform::framesharing {

enum class SegmentState {
    Live,       // a sound header whose writer runs
    DeadWriter, // a sound header whose writer has gone
    Unusable,   // not (yet) a sound header: being made, truncated, or not ours
};

// Also hands out the checked layout of a sound header when `layout` is given.
SegmentState inspectSegment(const SharedSegment& segment, FrameLayout* layout = nullptr);

} // namespace quenlark::platform::framesharing
