#pragma once

#include "tests/plugins/effects/support/EffectHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <memory>
#include <vector>

namespace effects_testing {

using Rgba8 = quenlark::lumatrope::testing::Rgba8;

// A picture of w x h pixels, bottom row first: hues across, brightness up, and the top
// quarter half transparent, so that moves, flips and alpha handling all show.
std::vector<Rgba8> patternPixels(glm::ivec2 size);

// An 8-bit frame buffer holding the pixels (bottom row first), read with nearest filtering.
std::shared_ptr<quenlark::lumatrope::Fbo> pictureFbo(glm::ivec2 size, const std::vector<Rgba8>& pixels);

// One frame of the effect into a fresh target of the source's size, filled with a stale
// colour first; the target's pixels, bottom row first.
std::vector<Rgba8> renderedPixels(EffectHarness& harness,
                                  const std::shared_ptr<quenlark::lumatrope::Fbo>& source,
                                  const SidechainTextures& sidechains = {});

} // namespace effects_testing
