#pragma once

namespace quenlark::lumatrope {

// How a texture repeats outside 0..1. Stored as an int: any other value clamps to edge.
struct WrapMode {
    enum : int { ClampToEdge = 0, Repeat = 1, MirroredRepeat = 2 };
};

// Storage, sampling and orientation of a texture, copied with it everywhere.
struct TextureFormat {
    // Rows are stored top row first (toolkit images, decoded video); readers swap v.
    bool flipped = false;
    // 32-bit float RGBA storage instead of 8-bit RGBA.
    bool float32 = false;
    int wrapMode = WrapMode::ClampToEdge;
    // Non-zero: linear filtering, zero: nearest, for minification and magnification.
    int linearFilter = 1;

    bool operator==(const TextureFormat&) const = default;
};

} // namespace quenlark::lumatrope
