#pragma once

#include "render/TextureFormat.h"

namespace quenlark::lumatrope {

// How the planes of a video frame are kept on the graphics device before a pass converts
// them: rows as sent, clamped at the edges, filtered linearly.
inline constexpr TextureFormat videoPlaneFormat{false, false, WrapMode::ClampToEdge, 1};

// The longest side of a texture the graphics device takes. With the GL context current.
int maximumTextureSize();

} // namespace quenlark::lumatrope
