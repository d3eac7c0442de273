/*
 * Maps a beat-division index to a length in beats through a fixed ten-entry table.
 */
#include "engine/plugins/BeatMultiplier.h"

#include <array>

float beatMultiplierForIndex(int index) {
    static constexpr std::array<float, 10> beats{0.25f,       1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f,
                                                 4.0f / 3.0f, 2.0f,        4.0f, 8.0f,        16.0f};
    // For example, index 2 reads 0.5 beats, while -1 or 10 never touch the array.
    if (index < 0 || index >= static_cast<int>(beats.size()))
        return 1.0f;
    return beats[static_cast<std::size_t>(index)];
}
