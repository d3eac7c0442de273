#pragma once

#include "media/assets/MovieAsset.h"
#include "media/reader/FfmpegVideoReader.h"
#include "platform/media/MediaFile.h"
#include "platform/media/VideoDecoder.h"
#include "render/Texture.h"
#include "tests/render/RenderTestSupport.h"

#include <glm/vec3.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quenlark::lumatrope::testing {

// A second of media time, and one frame of a 25 frames a second clip, for the reader's tests
// to take in with a using-directive.
namespace media_time {
inline constexpr std::int64_t second = platform::media::mediaTimeUnitsPerSecond;
inline constexpr std::int64_t frame = second / 25;
} // namespace media_time

// An asset that only locates its file: one second long, every time inside it.
class LocatedAsset : public VideoAsset {
  public:
    explicit LocatedAsset(const AssetKey& assetKey) : VideoAsset(assetKey) { loaded = true; }
    float getDuration() const override { return 1.0f; }
    bool containsTime(float) const override { return true; }
    bool isImage() const override { return false; }
};

// An asset that only locates its file and plays `seconds`: the times from 0 to then are
// inside it.
class LocatedAssetOfLength : public VideoAsset {
  public:
    LocatedAssetOfLength(const AssetKey& assetKey, float seconds) : VideoAsset(assetKey), length(seconds) {
        loaded = true;
    }
    float getDuration() const override { return length; }
    bool containsTime(float seconds) const override { return seconds >= 0.0f && seconds <= length; }
    bool isImage() const override { return false; }

  private:
    float length;
};

// A texture's pixels as stored, row 0 first.
std::vector<Rgba8> readTexture(const std::shared_ptr<Texture>& texture);
// The first sample of a clip decoded in that form; null when it cannot be had.
std::unique_ptr<platform::media::VideoSample> firstSample(const std::filesystem::path& clip,
                                                          platform::media::PictureForm form);
// A sample's NV12 frame drawn by the NV12 pass, top row first.
std::vector<Rgba8> drawnThroughNv12(const platform::media::VideoSample& sample);
// The mean R, G, B of a texture, 0 to 255.
glm::dvec3 meanColour(const std::shared_ptr<Texture>& texture);

// Asks the reader for `time` once per tick, as a player does, until a frame comes;
// empty after `timeout`.
std::shared_ptr<Texture> waitForFrame(FfmpegVideoReader& reader, std::int64_t time,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Waits up to `timeout` for the reader to find its file unreadable; whether it did.
bool waitForFailure(const FfmpegVideoReader& reader,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The luma level (16 to 235) that became this grey in the converter.
double lumaOfGrey(double grey);

// Threads of this process now.
int threadCount();
// Threads of this process once the workers of readers destroyed earlier have ended, waiting
// up to `limit` for them.
int settledThreadCount(std::chrono::milliseconds limit = std::chrono::seconds(10));
// Waits up to `limit` for the process to run at most `count` threads; the number it runs then.
int waitForThreadCount(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));

} // namespace quenlark::lumatrope::testing
