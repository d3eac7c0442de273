/*
 * Maps blend mode values to their parameter texts and shader file names, and texts back to modes.
 * Each even value and the odd twin after it share one row of plainModes, found by halving the
 * value; the twin adds "_Oklab" to the text and "Oklab" to the shader stem. The reverse lookup is
 * a map built on the first call from every mode's text plus three older lower-case texts.
 */
#include "engine/blend/BlendMode.h"

#include <array>
#include <string_view>
#include <unordered_map>

namespace quenlark::lumatrope {

namespace {

struct PlainMode {
    std::string_view text;
    // The fragment stage is "blendMode" + stem + ".frag", the twin's "blendMode" + stem + "Oklab.frag".
    std::string_view stem;
};

// In the order of the even mode values.
constexpr std::array<PlainMode, blendModeCount / 2> plainModes{{
    {"Additive", "AddPlus"},
    {"Alpha", "Alpha"},
    {"Crossfade", "MixPlus"},
    {"Mask", "Mask"},
    {"Mask Alpha", "MaskAlpha"},
    {"Color Dodge", "ColorDodge"},
    {"Color Burn", "ColorBurn"},
    {"Multiply", "Multiply"},
    {"Difference", "Difference"},
    {"Subtract", "Subtract"},
    {"Average", "Average"},
    {"Divide", "Divide"},
    {"Exclusion", "Exclusion"},
    {"Hue", "Hue"},
    {"Saturation", "Saturation"},
    {"Color", "Color"},
    {"Luminosity", "Luminosity"},
    {"Darken", "Darken"},
    {"Linear Burn", "LinearBurn"},
    {"Lighten", "Lighten"},
    {"Screen", "Screen"},
    {"Linear Dodge", "LinearDodge"},
    {"Overlay", "Overlay"},
    {"Soft Light", "SoftLight"},
    {"Hard Light", "HardLight"},
    {"Vivid Light", "VividLight"},
    {"Linear Light", "LinearLight"},
    {"Pin Light", "PinLight"},
    {"Hard Mix", "HardMix"},
}};

const PlainMode& plainModeOf(BlendMode mode) {
    // Integer halving puts HardMix (56) and HardMixOklab (57) both on row 28, the last; the index
    // is not checked here, so callers pass only values isBlendMode accepts.
    return plainModes[std::size_t(int(mode) / 2)];
}

bool isOklabTwin(BlendMode mode) {
    return int(mode) % 2 == 1;
}

std::unordered_map<foundation::Symbol, BlendMode> makeModesByText() {
    std::unordered_map<foundation::Symbol, BlendMode> modes;
    for (int value = 0; value < blendModeCount; ++value)
        modes.emplace(foundation::Symbol(blendModeText(BlendMode(value))), BlendMode(value));
    // emplace leaves an existing key untouched, so these lower-case texts are only added as keys
    // of their own and never replace a mode's own text.
    modes.emplace(foundation::Symbol("additive"), BlendMode::Additive);
    modes.emplace(foundation::Symbol("alpha"), BlendMode::Alpha);
    modes.emplace(foundation::Symbol("mask"), BlendMode::Mask);
    return modes;
}

} // namespace

bool isBlendMode(BlendMode mode) {
    return int(mode) >= 0 && int(mode) < blendModeCount;
}

std::string blendModeText(BlendMode mode) {
    if (!isBlendMode(mode))
        return {};
    // HardMixOklab (57) gives row "Hard Mix" and, being odd, "Hard Mix_Oklab".
    return std::string(plainModeOf(mode).text) + (isOklabTwin(mode) ? "_Oklab" : "");
}

std::string blendModeShaderName(BlendMode mode) {
    if (!isBlendMode(mode))
        return {};
    return "blendMode" + std::string(plainModeOf(mode).stem) + (isOklabTwin(mode) ? "Oklab" : "") + ".frag";
}

std::optional<BlendMode> blendModeNamed(foundation::Symbol text) {
    // Built on the first call and reused by every call after it.
    static const auto modesByText = makeModesByText();
    auto found = modesByText.find(text);
    if (found == modesByText.end())
        return std::nullopt;
    return found->second;
}

} // namespace quenlark::lumatrope
