#pragma once

#include "render/Texture.h"

#include <filesystem>
#include <juce_graphics/juce_graphics.h>
#include <memory>

// The 256 x 256 random texture of the cell and lava generators: every texel holds
// independent, uniformly distributed red, green and blue bytes (alpha 255). The shaders
// read it at integer lattice points only, so it repeats and is never filtered.

// The side of the square texture, in texels.
inline constexpr int noiseTextureSize = 256;

// The texture's picture as the program generates it from its fixed seed; the file
// "noise256.png" in the resources folder was written from it.
juce::Image generateNoiseImage();

// Where the file is read from: the resources folder's "noise256.png".
std::filesystem::path noiseTextureFile();

// The shared texture, made on the first call with the current renderer (repeat wrapping,
// nearest filtering) and kept while a user holds it. A missing or unreadable file is
// reported on the console and replaced by the same noise generated here.
std::shared_ptr<quenlark::lumatrope::Texture> loadNoiseTexture();
