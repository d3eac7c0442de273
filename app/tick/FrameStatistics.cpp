/*
 * Keeps frame times in a ring of capacity slots indexed by count modulo capacity, so the newest
 * time is in slot (count - 1) % capacity and the oldest slots are overwritten. Both statistics use
 * interval and intervalCount to walk the intervals from newest to oldest.
 */
#include "app/tick/FrameStatistics.h"

#include "foundation/util/TimeSource.h"

#include <algorithm>
#include <limits>

namespace quenlark::lumatrope {

void FrameStatistics::recordFrame() {
    times[count % capacity] = foundation::currentTimeSeconds();
    ++count;
}

double FrameStatistics::interval(std::uint64_t k) const {
    // Example: with count 130 and k 1, the result is slot 1 minus slot 0, the two newest times; k
    // never reaches count, so the subtraction does not wrap.
    return times[(count - k) % capacity] - times[(count - k - 1) % capacity];
}

std::uint64_t FrameStatistics::intervalCount() const {
    // Capping at capacity - 1 keeps both ends of every interval among the stored times.
    return count == 0 ? 0 : std::min<std::uint64_t>(count - 1, capacity - 1);
}

float FrameStatistics::getAverageFps() const {
    double sum = 0.0;
    int counted = 0;
    const auto intervals = intervalCount();
    for (std::uint64_t k = 1; k <= intervals; ++k) {
        if (sum >= 1.0)
            break;
        const double step = interval(k);
        if (step > 0.0) {
            sum += step;
            ++counted;
        } else if (counted > 0) {
            break;
        }
    }
    return counted == 0 ? 0.0f : static_cast<float>(counted / sum);
}

std::pair<float, float> FrameStatistics::getFrameTimeRange() const {
    double longest = 0.0;
    double shortest = std::numeric_limits<float>::max();
    const auto intervals = intervalCount();
    for (std::uint64_t k = 1; k <= intervals; ++k) {
        const double step = interval(k);
        if (step <= 0.0)
            continue;
        longest = std::max(longest, step);
        shortest = std::min(shortest, step);
    }
    return {static_cast<float>(longest), static_cast<float>(shortest)};
}

} // namespace quenlark::lumatrope
