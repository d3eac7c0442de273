#pragma once

#include "plugins/simpler/assets/SimplerAsset.h"

#include "platform/media/VideoProbe.h"

#include <functional>

namespace quenlark::lumatrope {

// Seconds from a duration in 100-ns units, divided in single precision.
double simplerDurationSeconds(std::int64_t duration);
// int(fps × duration) taken in double precision, truncated toward zero.
int simplerFrameCount(float fps, double durationSeconds);

// A video file, located and probed with FFmpeg when made; no file stays open.
class SimplerAssetFfmpeg : public SimplerAsset {
  public:
    using Prober = std::function<platform::media::VideoProbe(const std::string&)>;

    // Throws std::runtime_error with "File at path <path> does not exist",
    // "Failed to load <path>: <code>" or "Failed to set video stream <code>" (code: FFmpeg's
    // signed error number). A stream without a frame rate is refused with the last one.
    explicit SimplerAssetFfmpeg(const std::string& path,
                                const Prober& prober = platform::media::probeVideoFile);

    // The location the file was found at, which can differ from the path it was made with.
    std::string getPath() const override { return path; }
    bool isValid() const override { return valid; }
    float getFps() const override { return fps; }
    int getFrameCount() const override { return frameCount; }
    double getDuration() const override { return duration; }
    bool providesNoFrames() const override { return false; }
    bool isStill() const override { return false; }

  private:
    float fps = 0.0f;
    int frameCount = 0;
    double duration = 0.0;
    std::string path;
    bool valid = false;
};

} // namespace quenlark::lumatrope
