#pragma once

#include "platform/media/VideoSample.h"
#include "tests/platform/media/MediaFixtures.h"

#include <cmath>
#include <cstddef>

namespace quenlark::platform::media::testing {

// The luma at the centre of a sample's picture.
inline int centreLuma(const VideoSample& sample) {
    const auto& frame = sample.frame;
    return frame.getData()[std::size_t(frame.getPitch()) * std::size_t(frame.getSize().y / 2) +
                           std::size_t(frame.getSize().x / 2)];
}

// The frame of the ramp a sample shows, from its grey.
inline int rampFrameOf(const VideoSample& sample) {
    return static_cast<int>(std::lround((centreLuma(sample) - rampLuma(0)) / 3.0));
}

} // namespace quenlark::platform::media::testing
