/*
 * Locates and probes a video file once, when the object is made. It refuses a missing file, a
 * failed open and a stream without a usable frame rate, each with its own message. It then derives
 * fps, duration in seconds and frame count from the probe through the two free helpers.
 */
#include "plugins/simpler/assets/SimplerAssetFfmpeg.h"

#include "media/assets/LocateMediaFile.h"

#include <stdexcept>

namespace quenlark::lumatrope {

namespace media = platform::media;

double simplerDurationSeconds(std::int64_t duration) {
    // The division is done in float before widening to double. With the header's 100-ns units,
    // 25,000,000 gives 2.5 seconds.
    return static_cast<double>(static_cast<float>(duration) / float(media::mediaTimeUnitsPerSecond));
}

int simplerFrameCount(float fps, double durationSeconds) {
    // Example: 29.97 fps over 10.0 seconds gives 299.7, which truncates to 299 frames.
    return static_cast<int>(static_cast<double>(fps) * durationSeconds);
}

SimplerAssetFfmpeg::SimplerAssetFfmpeg(const std::string& requestedPath, const Prober& prober) {
    const auto found = locateMediaFile(requestedPath);
    // A located path that is empty counts as not found.
    if (!found || found->empty())
        throw std::runtime_error("File at path " + requestedPath + " does not exist");
    path = *found;

    const media::VideoProbe probe = prober(path);
    // NoSource is checked first and gets the load message; every other status short of Opened gets
    // the stream message.
    if (probe.status == media::OpenStatus::NoSource)
        throw std::runtime_error("Failed to load " + requestedPath + ": " + std::to_string(probe.errorCode));
    if (probe.status != media::OpenStatus::Opened)
        throw std::runtime_error("Failed to set video stream " + std::to_string(probe.errorCode));
    // Without a frame rate every frame index would be undefined: refuse the stream.
    if (probe.frameRate.numerator <= 0 || probe.frameRate.denominator <= 0)
        throw std::runtime_error("Failed to set video stream " + std::to_string(media::invalidDataErrorCode));

    // Example: 30000/1001 gives about 29.97.
    fps = static_cast<float>(probe.frameRate.numerator) / static_cast<float>(probe.frameRate.denominator);
    duration = simplerDurationSeconds(probe.duration);
    frameCount = simplerFrameCount(fps, duration);
    // This is reached only after every check passed, so a constructed object is always valid.
    valid = true;
}

} // namespace quenlark::lumatrope
