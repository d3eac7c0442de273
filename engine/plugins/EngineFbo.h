#pragma once

#include "render/Fbo.h"

#include <glm/vec2.hpp>
#include <memory>

// A frame buffer of the engine's, opaque black as every new one: 8-bit (clamped, linear,
// not flipped) or 32-bit float. Made by the current renderer; throws std::runtime_error
// while none exists.
std::shared_ptr<quenlark::lumatrope::Fbo> makeEngineFbo(glm::ivec2 size, bool float32);
