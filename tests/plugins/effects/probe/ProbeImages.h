#pragma once

#include "render/Fbo.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <string>

namespace effect_probe {

// A test pattern by name: "bars" (six colour bars over a brightness ramp, a half-transparent
// strip at the bottom), "ramp" (grey from left to right, hue from bottom to top) or
// "checker" (8-pixel black and white squares with a transparent square in the middle).
// Empty for another name.
std::optional<juce::Image> makePattern(const std::string& name, juce::Point<int> size);

// A pattern when `source` names one, else the picture file at that path; empty (with the
// reason in `error`) when neither.
std::optional<juce::Image> loadPicture(const std::string& source, juce::Point<int> size, std::string& error);

// The picture as an 8-bit texture with straight alpha, bottom row first, linear filtering.
std::shared_ptr<quenlark::lumatrope::Texture> straightAlphaTexture(const juce::Image& picture);

// The frame buffer's picture, top row first, alpha kept.
juce::Image pictureOf(const std::shared_ptr<quenlark::lumatrope::Fbo>& fbo);

// False (with the reason in `error`) when the file cannot be written.
bool writePng(const juce::Image& picture, const std::string& path, std::string& error);

} // namespace effect_probe
