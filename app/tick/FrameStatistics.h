#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace quenlark::lumatrope {

// The times of the last 128 frames and what the console and the status devices show of
// them. Times come from currentTimeSeconds (whole milliseconds), so intervals of 0 occur
// and are skipped.
class FrameStatistics {
  public:
    static constexpr std::size_t capacity = 128;

    // Records now as the time of a frame.
    void recordFrame();

    // Frames per second over the newest intervals: walking back from the newest, intervals
    // are summed until the sum reaches one second (the interval that crosses it counts);
    // intervals of 0 or less are skipped until one counts and end the walk after that.
    // 0 when none counts.
    float getAverageFps() const;

    // {longest, shortest} positive interval, in seconds, among the recorded frames:
    // longest 0 and shortest the largest finite float when there is none.
    std::pair<float, float> getFrameTimeRange() const;

    // Whether two frames are recorded, so that an interval exists.
    bool hasInterval() const { return count >= 2; }

    std::uint64_t getCount() const { return count; }

  private:
    // The k-th newest interval (k from 1); needs k + 1 recorded frames.
    double interval(std::uint64_t k) const;
    // How many intervals can be walked: at most capacity - 1.
    std::uint64_t intervalCount() const;

    std::array<double, capacity> times{};
    std::uint64_t count = 0;
};

} // namespace quenlark::lumatrope
