#pragma once

#include <cstddef>
#include <cstdint>

namespace quenlark::foundation {

// 64-bit FNV-1a over a run of bytes.
inline std::uint64_t fnv1a64(const void* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t index = 0; index < size; ++index) {
        hash ^= bytes[index];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// FNV-1a of an integer's bytes in little-endian order, whatever the machine's order.
template <typename Integer>
std::uint64_t fnv1a64LittleEndian(Integer value) {
    unsigned char bytes[sizeof(Integer)];
    auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t index = 0; index < sizeof(Integer); ++index) {
        bytes[index] = static_cast<unsigned char>(bits & 0xffU);
        bits >>= 8;
    }
    return fnv1a64(bytes, sizeof(Integer));
}

// Folds a hash into a running seed, in the manner of boost::hash_combine on 64 bits.
inline std::uint64_t hashCombine(std::uint64_t seed, std::uint64_t hash) {
    return seed ^ (hash + 0x9e3779b9ULL + (seed << 6) + (seed >> 2));
}

} // namespace quenlark::foundation
