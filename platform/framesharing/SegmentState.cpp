/*
 * Sorts a mapped segment into live, dead-writer or unusable by checking its header, then whether
 * the recorded writer process still runs.
 */
#include "platform/framesharing/SegmentState.h"

#include "platform/framesharing/ProcessIdentity.h"
#include "platform/framesharing/SegmentHeader.h"

namespace quenlark::platform::framesharing {

SegmentState inspectSegment(const SharedSegment& segment, FrameLayout* layout) {
    // A segment too small to hold a header cannot be read as one at all.
    if (segment.size() < segmentHeaderBytes)
        return SegmentState::Unusable;
    const auto& header = *reinterpret_cast<const SegmentHeader*>(segment.data());
    auto checked = checkSegment(header, segment.size(), segment.getName());
    if (!checked)
        return SegmentState::Unusable;
    if (layout != nullptr)
        *layout = *checked;
    return isProcessAlive(header.writerPid, header.writerStartTime) ? SegmentState::Live
                                                                    : SegmentState::DeadWriter;
}

} // namespace quenlark::platform::framesharing
