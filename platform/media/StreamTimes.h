#pragma once

#include "platform/media/FfmpegHandles.h"
#include "platform/media/MediaFile.h"

#include <cstdint>

namespace quenlark::platform::media {

// A stream's timestamps and media times, which count from the stream's start.
class StreamTimes {
  public:
    explicit StreamTimes(const AVStream& stream)
        : timeBase(stream.time_base), startTime(stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time) {
    }

    std::int64_t getStartTime() const { return startTime; }
    // A timestamp of the stream in media time.
    std::int64_t timeOf(std::int64_t timestamp) const {
        return av_rescale_q(timestamp - startTime, timeBase, mediaTimeBase);
    }
    // A media time as the last timestamp of the stream at or before it: where a tick of the
    // stream is long (a frame, in Ogg), a time late in it still lies in that tick.
    // A picture's own time, rounded, turns back into its own timestamp.
    std::int64_t timestampOf(std::int64_t time) const {
        const std::int64_t timestamp =
            startTime + av_rescale_q_rnd(time, mediaTimeBase, timeBase, AV_ROUND_DOWN);
        return timeOf(timestamp + 1) <= time ? timestamp + 1 : timestamp;
    }
    // A duration in the stream's time base in media time.
    std::int64_t durationOf(std::int64_t duration) const {
        return av_rescale_q(duration, timeBase, mediaTimeBase);
    }

  private:
    static constexpr AVRational mediaTimeBase{1, int(mediaTimeUnitsPerSecond)};

    AVRational timeBase;
    std::int64_t startTime;
};

} // namespace quenlark::platform::media
