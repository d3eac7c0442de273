/*
 * Scans the clips in list order and skips null entries; where one clip ends exactly where the next
 * begins, the clip listed first wins that beat.
 */
#include "media/players/ArrangementClipAt.h"

namespace quenlark::lumatrope {

std::shared_ptr<foundation::live::Clip> arrangementClipAt(const foundation::live::Track& track, float beat) {
    for (const auto& clip : track.getArrangementClips())
        if (clip && clip->getStartTime() <= beat && clip->getEndTime() >= beat && !clip->getMuted())
            return clip;
    return nullptr;
}

} // namespace quenlark::lumatrope
