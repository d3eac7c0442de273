#pragma once

#include "plugins/simpler/textures/SimplerTextureBuffer.h"

#include "foundation/util/TimeSource.h"

#include <atomic>

namespace quenlark::lumatrope::testing {

// The application clock held where the test sets it, moved on by a fixed cost for every
// frame the samplers decode (with the real FFmpeg reader), so that the decoding budget
// takes the same frames on every run, however fast the machine is.
class SteppedDecodingClock {
  public:
    SteppedDecodingClock(double startSeconds, double secondsPerDecodedFrame);
    ~SteppedDecodingClock();
    SteppedDecodingClock(const SteppedDecodingClock&) = delete;
    SteppedDecodingClock& operator=(const SteppedDecodingClock&) = delete;

    void set(double seconds) { now = seconds; }
    double get() const { return now; }

  private:
    std::atomic<double> now;
    double decodeCost;
    foundation::ScopedTimeSource source;
    SimplerFrameSourceMaker previousMaker;
};

} // namespace quenlark::lumatrope::testing
