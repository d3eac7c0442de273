/*
 * Gives AssetKey the equality and hash that let it key an unordered map. Equality compares the
 * path, the loop flag and the three floats. The hash runs each field through FNV-1a and mixes the
 * results into one seed in field order. Both treat floats alike: canonical() rewrites -0.0 and
 * every NaN before the bytes are hashed, and sameFloat() accepts the same pairs, so equal keys
 * always hash equal.
 */
#include "media/assets/AssetKey.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace quenlark::lumatrope {

namespace {

constexpr std::uint64_t fnvOffset = 14695981039346656037ull;
constexpr std::uint64_t fnvPrime = 1099511628211ull;

std::uint64_t fnv1a(const unsigned char* bytes, std::size_t count) {
    std::uint64_t hash = fnvOffset;
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * fnvPrime;
    return hash;
}

// The float with -0.0 made 0.0 and every NaN made one NaN.
float canonical(float value) {
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    // The comparison with 0.0f is also true for -0.0, so both zeros return the bytes of +0.0.
    return value == 0.0f ? 0.0f : value;
}

bool sameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Over the float's bytes in memory order.
std::uint64_t fnv1a(float value) {
    const float canonicalValue = canonical(value);
    unsigned char bytes[sizeof canonicalValue];
    std::memcpy(bytes, &canonicalValue, sizeof bytes);
    return fnv1a(bytes, sizeof bytes);
}

std::uint64_t fnv1a(bool value) {
    const unsigned char byte = value ? 1 : 0;
    return fnv1a(&byte, 1);
}

void combine(std::uint64_t& seed, std::uint64_t hash) {
    seed ^= hash + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
}

} // namespace

bool AssetKey::operator==(const AssetKey& other) const {
    return path == other.path && looping == other.looping &&
           sameFloat(startMarkerInFile, other.startMarkerInFile) &&
           sameFloat(loopStartInFile, other.loopStartInFile) && sameFloat(loopEndInFile, other.loopEndInFile);
}

std::size_t AssetKeyHash::operator()(const AssetKey& key) const {
    std::uint64_t seed = 0;
    combine(seed, fnv1a(reinterpret_cast<const unsigned char*>(key.path.data()), key.path.size()));
    combine(seed, fnv1a(key.startMarkerInFile));
    combine(seed, fnv1a(key.looping));
    combine(seed, fnv1a(key.loopStartInFile));
    combine(seed, fnv1a(key.loopEndInFile));
    // Where size_t is 32 bits, the upper half of the seed is dropped.
    return static_cast<std::size_t>(seed);
}

} // namespace quenlark::lumatrope
