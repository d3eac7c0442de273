#include "plugins/simpler/settings/SimplerEngineProperties.h"

namespace quenlark::lumatrope {

namespace {

constexpr float smallestSliceBeats = 0.0001f;
constexpr float unwarpedTempo = 120.0f;

} // namespace

std::vector<float> computeSlices(const SimplerTiming& timing, int sliceBy, float sliceBeats, int regions) {
    const float start = static_cast<float>(timing.regionStart) / timing.fps;
    const float duration = static_cast<float>(timing.regionEnd - timing.regionStart) / timing.fps;
    std::vector<float> slices;
    if (sliceBy != 0) {
        if (regions <= 0)
            slices.push_back(start);
        for (int index = 0; index < regions; ++index)
            slices.push_back(start + static_cast<float>(index) * duration / static_cast<float>(regions));
    } else if (sliceBeats > smallestSliceBeats) {
        const float tempo = timing.warp ? timing.bpm : unwarpedTempo;
        const float step = 60.0f / tempo * sliceBeats;
        // A step too small to move a boundary late in a long file would never end the walk.
        for (float boundary = start; boundary + step <= start + duration && boundary + step > boundary;
             boundary += step)
            slices.push_back(boundary);
    } else {
        slices.push_back(start);
    }
    slices.push_back(start + duration);
    return slices;
}

} // namespace quenlark::lumatrope
