/*
 * Times two drawing functions against each other in interleaved rounds and reports the median
 * milliseconds per draw of each.
 */
#include "tests/render/PairedTiming.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace quenlark::lumatrope::testing {

namespace {

double timeRound(const std::function<void()>& drawOnce, int draws) {
    // Finishing first keeps earlier queued GPU work out of this round, and finishing after the
    // loop counts this round's GPU work.
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < draws; ++i)
        drawOnce();
    glFinish();
    std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / draws;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this picks the upper of the two middle values, e.g. index 2 of four.
    return values[values.size() / 2];
}

} // namespace

PairedTimes timeAlternating(const std::function<void()>& first, const std::function<void()>& second,
                            int rounds, int drawsPerRound) {
    timeRound(first, drawsPerRound);
    timeRound(second, drawsPerRound);
    std::vector<double> firstTimes, secondTimes;
    for (int round = 0; round < rounds; ++round) {
        // In each round the second function is timed before the first.
        secondTimes.push_back(timeRound(second, drawsPerRound));
        firstTimes.push_back(timeRound(first, drawsPerRound));
    }
    return {median(firstTimes), median(secondTimes)};
}

} // namespace quenlark::lumatrope::testing
