// The colour utility, shared by its two versions: alpha handling, inversion, brightness
// and contrast (directly or through Y'UV, keeping the colour), then saturation and a hue
// rotation in Y'UV. Defining ALPHA_AFTER_BRIGHTNESS runs the alpha step after brightness
// and contrast, as the first version does.

#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "colorShape.glsl"

uniform sampler2D tex0;
uniform bool uUseYuv;
uniform bool uInvertBright;
uniform bool uAlphaConsolidate;
uniform float uBrightness;
uniform float uContrast;
uniform float uMidPoint;
uniform float uAlphaMult;
uniform float uHue;
uniform float uSaturation;

in vec2 texCoord0;

vec4 applyAlpha(vec4 c) {
    return uAlphaConsolidate ? vec4(c.rgb * c.a, uAlphaMult) : vec4(c.rgb, c.a * uAlphaMult);
}

vec4 adjustColour() {
    vec4 c = texture(tex0, texCoord0);
#ifndef ALPHA_AFTER_BRIGHTNESS
    c = applyAlpha(c);
#endif
    if (uInvertBright)
        c.rgb = 1.0 - c.rgb;
    float mid = uInvertBright ? 1.0 - uMidPoint : uMidPoint;
    if (uUseYuv) {
        float g = clamp(mix(mid, luma(c.rgb), uContrast) * uBrightness, 0.0, 1.0);
        c.rgb = yuv2rgb(mixBrightColor(rgb2yuv(vec3(g)), rgb2yuv(c.rgb), 0.0, 1.0, 1.0));
    } else {
        c.rgb = mix(vec3(mid), c.rgb, uContrast) * uBrightness;
    }
#ifdef ALPHA_AFTER_BRIGHTNESS
    c = applyAlpha(c);
#endif
    c = clamp(c, 0.0, 1.0);
    vec3 saturated = mix(vec3(luma(c.rgb)), c.rgb, uSaturation);
    vec3 yuv = rgb2yuv(clamp(saturated, 0.0, 1.0));
    float angle = uHue * 6.28318530718;
    yuv.yz = vec2(yuv.y * cos(angle) - yuv.z * sin(angle), yuv.y * sin(angle) + yuv.z * cos(angle));
    // Inverting turned U and V over; turning them back keeps the hue.
    if (uInvertBright)
        yuv.yz = -yuv.yz;
    return vec4(clamp(yuv2rgb(yuv), 0.0, 1.0), c.a);
}
