// The colour mixer in RGB, shared by its two versions: the track's image and the
// sidechain are mixed per channel inside a rotation of the RGB axes about grey, shaped
// by gain and curve, turned back and mixed over the input by dry/wet. Defining
// RGB_MIXER_ALPHA_MIX adds the uAlphaMix switch of the newer version.

#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform vec3 uRgbMixRatio;
uniform vec3 uRgbGain;
uniform vec3 uRgbCurve;
uniform float uHueShift;
uniform float uDryWet;
uniform bool uUseSidechain;
#ifdef RGB_MIXER_ALPHA_MIX
uniform bool uAlphaMix;
#endif

in vec2 texCoord0;

vec4 mixRgb() {
    vec4 inColor = texture(tex0, texCoord0);
#ifdef RGB_MIXER_ALPHA_MIX
    // A transparent pixel keeps a trace of weight, so dry/wet still decides the mix there.
    if (!uAlphaMix)
        inColor += vec4(0.000001);
#endif
    vec4 sidechain = texture(sidechainTex, texCoord0);
    mat4 forward = createHueShiftMatrix(-uHueShift);
    mat4 back = createHueShiftMatrix(uHueShift);
    float maxShifted = max(abs(cos(uHueShift) - sin(uHueShift)), abs(sin(uHueShift) + cos(uHueShift)));

    vec4 inShifted = inColor * forward;
    vec3 mixed = inShifted.rgb;
    if (uUseSidechain) {
        vec4 sidechainShifted = clamp(sidechain * forward, 0.0, 1.0);
        mixed = mix(inShifted.rgb, sidechainShifted.rgb * sidechainShifted.a, uRgbMixRatio);
    }
    mixed = applyGainAndCurve(mixed / maxShifted, uRgbGain, uRgbCurve) * maxShifted;
    vec4 processed = vec4(mixed, 1.0) * back;
    processed.a = inColor.a;
    return mixPlus(inColor, processed, uDryWet);
}
