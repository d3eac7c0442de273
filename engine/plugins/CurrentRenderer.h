#pragma once

#include "render/Renderer.h"
#include "render/TextureFormat.h"

// The current renderer; throws std::runtime_error while none exists.
quenlark::lumatrope::Renderer& currentRenderer();

// How the engine's 8-bit frame buffers are stored and sampled.
inline constexpr quenlark::lumatrope::TextureFormat engine8BitFormat{
    false, false, quenlark::lumatrope::WrapMode::ClampToEdge, 1};
