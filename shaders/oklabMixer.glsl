// The colour mixer in Oklab, shared by its two versions: the sidechain mixed in by an
// Oklab cross-fade, one gain and curve for all channels, then dry/wet. Defining
// OKLAB_MIXER_ALPHA_MIX adds the uAlphaMix switch of the newer version.

#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

uniform sampler2D tex0;
uniform sampler2D sidechainTex;
uniform float uOklabMix;
uniform float uOklabGain;
uniform float uOklabCurve;
uniform float uDryWet;
uniform bool uUseSidechain;
#ifdef OKLAB_MIXER_ALPHA_MIX
uniform bool uAlphaMix;
#endif

in vec2 texCoord0;

vec4 mixOklab() {
    vec4 inColor = texture(tex0, texCoord0);
    vec4 mixed = inColor;
    if (uUseSidechain) {
        vec4 sidechain = texture(sidechainTex, texCoord0);
#ifdef OKLAB_MIXER_ALPHA_MIX
        if (!uAlphaMix)
            sidechain = consolidate(sidechain);
#endif
        mixed = oklabMixPlus(inColor, sidechain, uOklabMix);
#ifdef OKLAB_MIXER_ALPHA_MIX
        if (!uAlphaMix)
            mixed.a = inColor.a;
#endif
    }
    mixed.rgb = applyGainAndCurve(mixed.rgb, uOklabGain, uOklabCurve);
    return mixPlus(inColor, clamp(mixed, 0.0, 1.0), uDryWet);
}
