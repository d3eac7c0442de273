#pragma once

#include "render/Fbo.h"

#include <glm/vec2.hpp>
#include <memory>

// Makes an effect's own frame buffer ready for a draw: when `target` is missing, of
// another size or of another depth it is made anew (8-bit clamped linear, or 32-bit
// float) and cleared to transparent black, since a new frame buffer is opaque black.
// Returns true when it was made.
bool ensureOwnedTarget(std::shared_ptr<quenlark::lumatrope::Fbo>& target, glm::ivec2 size, bool float32);
