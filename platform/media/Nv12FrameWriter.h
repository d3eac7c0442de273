#pragma once

#include "platform/media/FfmpegHandles.h"
#include "platform/media/Nv12Frame.h"

#include <functional>

namespace quenlark::platform::media {

// Writes decoded pictures into NV12 frames: BT.601 coefficients in and out (no change of
// matrix), video range out, full-range sources brought to video range, alpha dropped.
// Pictures already in video-range NV12 or 4:2:0 of the frame's size are copied; deeper
// video-range 4:2:0 and 4:2:2 of its size take a direct pass (DeepPlanarWriter).
class Nv12FrameWriter {
  public:
    // Runs `job` for each band number in [0, bands) and returns when all are done, perhaps
    // on several threads at once.
    using BandRunner = std::function<void(int bands, const std::function<void(int band)>& job)>;

    // False when the picture's format cannot be converted; the frame is then undefined.
    // Where a runner is given, the direct passes write the picture in bands through it.
    bool write(const AVFrame& picture, Nv12Frame& frame, const BandRunner& runBands = {});

  private:
    // What the scaler was made for.
    struct ScalerInput {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        bool fullRange = false;
        glm::ivec2 outputSize{0, 0};
        bool operator==(const ScalerInput&) const = default;
    };

    void writeFromPlanar(const AVFrame& picture, Nv12Frame& frame);
    static void writeDeepPlanar(const AVFrame& picture, Nv12Frame& frame, const BandRunner& runBands);
    bool scale(const AVFrame& picture, Nv12Frame& frame);
    bool makeScaler(const ScalerInput& input);

    ScalerHandle scaler;
    ScalerInput scalerInput;
};

} // namespace quenlark::platform::media
