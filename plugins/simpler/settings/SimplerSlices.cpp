/*
 * Turns a sampler's timing and slice settings into the list of slice boundaries the slice voices
 * play, converting the region's frame indices to seconds through the asset's fps.
 */
#include "plugins/simpler/settings/SimplerEngineProperties.h"

#include <algorithm>
#include <cstdint>

namespace quenlark::lumatrope {

namespace {

constexpr float smallestSliceBeats = 0.0001f;
constexpr auto unwarpedTempo = float(foundation::live::TransportState::defaultTempo);

} // namespace

std::vector<float> computeSlices(const SimplerTiming& timing, int sliceBy, float sliceBeats, int regions) {
    const float start = static_cast<float>(timing.regionStart) / timing.fps;
    const float duration = static_cast<float>(timing.regionEnd - timing.regionStart) / timing.fps;
    // No more slices than the region has frames.
    const std::size_t maxSlices = static_cast<std::size_t>(
        std::max<std::int64_t>(std::int64_t(timing.regionEnd) - timing.regionStart, 1));
    std::vector<float> slices;
    if (sliceBy != 0) {
        // With no regions asked for, the region stays one slice: only its start here, its end
        // below.
        if (regions <= 0)
            slices.push_back(start);
        // For example, 100 regions over a 10-frame region give 10 slices.
        regions = static_cast<int>(std::min<std::int64_t>(regions, static_cast<std::int64_t>(maxSlices)));
        for (int index = 0; index < regions; ++index)
            slices.push_back(start + static_cast<float>(index) * duration / static_cast<float>(regions));
    } else if (sliceBeats > smallestSliceBeats) {
        const float tempo = timing.warp ? timing.bpm : unwarpedTempo;
        // Seconds per slice: warped at 120 bpm, 1 beat gives 0.5 s, so a 2 s region starting at 0
        // gets 0, 0.5, 1, 1.5, then 2 below.
        const float step = 60.0f / tempo * sliceBeats;
        // A step too small to move a boundary late in a long file would never end the walk.
        for (float boundary = start;
             boundary + step <= start + duration && boundary + step > boundary && slices.size() < maxSlices;
             boundary += step)
            slices.push_back(boundary);
    } else {
        slices.push_back(start);
    }
    slices.push_back(start + duration);
    return slices;
}

} // namespace quenlark::lumatrope
