#pragma once

#include "platform/media/VideoSample.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace quenlark::platform::media {

// Samples of one video stream read in presentation order on the caller's thread, with seeks.
// A read may block for as long as its file does (a stalled network folder).
class SampleSource {
  public:
    virtual ~SampleSource() = default;

    // The next sample; null at the end of the stream, and from then on until a seek.
    virtual std::unique_ptr<VideoSample> readNext() = 0;
    // Makes the next sample the one covering `time`.
    virtual void seek(std::int64_t time) = 0;
    // While set, a read in progress gives up where it can and returns null.
    virtual void setCancelFlag(const std::atomic<bool>* flag) = 0;
};

} // namespace quenlark::platform::media
