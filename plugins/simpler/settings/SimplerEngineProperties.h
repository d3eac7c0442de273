#pragma once

#include "engine/blend/StretchRect.h"
#include "foundation/live/model/Adsr.h"
#include "foundation/live/model/TransportState.h"

#include <cstdint>
#include <vector>

namespace quenlark::lumatrope {

// Where and how fast a sampler plays its file.
struct SimplerTiming {
    bool warp = false;
    float bpm = float(foundation::live::TransportState::defaultTempo);
    // Frame indices of the played region, the end exclusive; -1 when not set.
    int regionStart = -1;
    int regionEnd = -1;
    // From the asset when the engine is made.
    float fps = 0.0f;
};

// Fractions: loop start and length of the region, loop length of the played length.
struct SimplerLoopSettings {
    bool loop = false;
    float loopStart = 0.0f;
    float loopLength = 1.0f;
    float length = 1.0f;
};

struct SimplerFadeTimes {
    bool timeInSeconds = false;
    float fadeInBeats = 0.0f;
    float fadeOutBeats = 0.0f;
    float fadeInSeconds = 0.0f;
    float fadeOutSeconds = 0.0f;
};

// The playback settings a sampler fills from its device's parameters, read by its engine
// and voices.
struct SimplerEngineProperties {
    // The values of `blending`.
    static constexpr int additiveBlending = 0;
    static constexpr int alphaBlending = 2;

    // Number of classic voices.
    std::int64_t voices = 0;
    bool retrigger = false;
    // 0 classic, 1 one-shot, 2 slice.
    int playbackMode = 0;
    // 0 to 1.
    float opacityByVelocity = 0.0f;
    // additiveBlending or alphaBlending.
    int blending = additiveBlending;
    StretchMode stretchMode = StretchMode::Fit;
    int quarterTurns = 0;
    SimplerTiming timing;
    SimplerLoopSettings loop;
    foundation::AdsrTimes envelopeTimes;
    // 1 gate: a note-off ends the one-shot and slice voices; 0 trigger: note-offs are ignored.
    int triggerMode = 1;
    // Slice boundaries in seconds of the file.
    std::vector<float> slices;
    // 0 the slice only, 1 from the slice to the region's end, 2 the slice holding its last
    // frame.
    int slicePlayback = 0;
    // Written with the first, read by the slice voice.
    int sliceTriggerMode = 1;
    SimplerFadeTimes fadeTimes;
};

// Slice boundaries in seconds of the file: `regions` equal parts of the region when
// `sliceBy` is not 0, else steps of `sliceBeats` beats (at the set bpm when warped, else
// 120), the last slice taking the remainder; the region's end always closes the list.
std::vector<float> computeSlices(const SimplerTiming& timing, int sliceBy, float sliceBeats, int regions);

} // namespace quenlark::lumatrope
