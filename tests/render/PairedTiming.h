#pragma once

#include <functional>

namespace quenlark::lumatrope::testing {

// Median milliseconds per draw of two ways of drawing, GPU work included.
struct PairedTimes {
    double first;
    double second;
};

// Times both in alternating rounds of `drawsPerRound` draws, after one warm-up round each,
// so that a machine busy with something else weighs on both alike.
PairedTimes timeAlternating(const std::function<void()>& first, const std::function<void()>& second,
                            int rounds, int drawsPerRound);

} // namespace quenlark::lumatrope::testing
