#pragma once

#include <cstddef>
#include <string>

namespace quenlark::lumatrope {

// What makes one movie asset: a clip's file as the Live side names it, with its start
// marker and loop settings in file seconds. Clips whose keys are equal share one asset.
// Floats compare with 0.0 equal to -0.0 and every NaN equal to every other NaN, and hash
// the same way, so a key is always equal to itself.
struct AssetKey {
    std::string path;
    float startMarkerInFile = 0.0f;
    bool looping = false;
    float loopStartInFile = 0.0f;
    float loopEndInFile = 0.0f;

    bool operator==(const AssetKey& other) const;
};

// FNV-1a over the bytes of each field, combined in field order.
struct AssetKeyHash {
    std::size_t operator()(const AssetKey& key) const;
};

} // namespace quenlark::lumatrope
