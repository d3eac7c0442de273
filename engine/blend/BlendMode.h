#pragma once

#include "foundation/util/Symbol.h"

#include <optional>
#include <string>

namespace quenlark::lumatrope {

// How one picture is mixed into another. Even values are the plain modes; each odd value
// is the twin of the mode before it, the same formula with its colour mixes done in Oklab
// space. Any other int may be held (a default mode comes from the settings): it names no
// mode, and a blend with it copies the source.
enum class BlendMode : int {
    Additive,
    AdditiveOklab,
    Alpha,
    AlphaOklab,
    Crossfade,
    CrossfadeOklab,
    Mask,
    MaskOklab,
    MaskAlpha,
    MaskAlphaOklab,
    ColorDodge,
    ColorDodgeOklab,
    ColorBurn,
    ColorBurnOklab,
    Multiply,
    MultiplyOklab,
    Difference,
    DifferenceOklab,
    Subtract,
    SubtractOklab,
    Average,
    AverageOklab,
    Divide,
    DivideOklab,
    Exclusion,
    ExclusionOklab,
    Hue,
    HueOklab,
    Saturation,
    SaturationOklab,
    Color,
    ColorOklab,
    Luminosity,
    LuminosityOklab,
    Darken,
    DarkenOklab,
    LinearBurn,
    LinearBurnOklab,
    Lighten,
    LightenOklab,
    Screen,
    ScreenOklab,
    LinearDodge,
    LinearDodgeOklab,
    Overlay,
    OverlayOklab,
    SoftLight,
    SoftLightOklab,
    HardLight,
    HardLightOklab,
    VividLight,
    VividLightOklab,
    LinearLight,
    LinearLightOklab,
    PinLight,
    PinLightOklab,
    HardMix,
    HardMixOklab,
};

// The modes are the values 0 up to this count.
inline constexpr int blendModeCount = 58;

bool isBlendMode(BlendMode mode);

// The mode's text in a "blendmode" parameter, such as "Hard Mix_Oklab"; empty for a value
// that names no mode.
std::string blendModeText(BlendMode mode);

// The shader library file of the mode's fragment stage, such as
// "blendModeHardMixOklab.frag"; empty for a value that names no mode.
std::string blendModeShaderName(BlendMode mode);

// The mode a "blendmode" text names: one of the 58 texts, exactly, or one of the older
// lower-case texts "additive", "alpha" and "mask". Nothing for any other text or for the
// null Symbol.
std::optional<BlendMode> blendModeNamed(foundation::Symbol text);

} // namespace quenlark::lumatrope
