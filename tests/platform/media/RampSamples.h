#pragma once

#include "platform/media/MediaFile.h"
#include "platform/media/VideoDecoder.h"
#include "platform/media/VideoSample.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace quenlark::platform::media::testing {

// How long one frame of the ramp shows, in media time units.
inline constexpr std::int64_t rampFrameTime = mediaTimeUnitsPerSecond / rampFramesPerSecond;

// The middle of a frame's time, at 25 frames a second.
inline std::int64_t middleOfFrame(int frame) {
    return frame * rampFrameTime + rampFrameTime / 2;
}

// A decoder of the file, failing the test when it does not open.
inline std::unique_ptr<VideoDecoder> openDecoder(const std::filesystem::path& path) {
    auto opened = VideoDecoder::open(path.string());
    EXPECT_EQ(opened.status, OpenStatus::Opened) << path;
    return std::move(opened.decoder);
}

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
