#version 150
#extension GL_GOOGLE_include_directive : enable
#define OKLAB_LINEAR_FLOOR 0.0
#include "colorSpaces.glsl"
#include "colorMix.glsl"
#include "smoothStep.glsl"
#include "gradientBands.glsl"

// Two colours meeting along a line through the anchor, laid over the picture.

uniform sampler2D tex0;
uniform vec4 uColor1;
uniform vec4 uColor2;
uniform vec2 uAnchor;
uniform float uAngle;
uniform float uFeather;
uniform float uSpacing;
uniform float uDryWet;
uniform bool uOklab;
uniform bool uLink;
uniform bool uInvert;
uniform bool uStretchToFill;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 absTexCoord0;

out vec4 outColor;

vec4 interpolate(vec4 a, vec4 b, float t) {
    return uOklab ? oklabMix(a, b, t) : mix(a, b, t);
}

void main() {
    vec4 a = uColor1;
    vec4 b = uLink ? uColor1 : uColor2;
    vec4 src = texture(tex0, texCoord0);
    vec2 size = vec2(texDim0);
    vec2 uv = uStretchToFill ? absTexCoord0 / size * 2.0 - 1.0
                             : (absTexCoord0 - 0.5 * size) / max(size.x, size.y) * 2.0;
    vec2 m = bandWeights(distanceToLine(uv, uAnchor, uAngle), uFeather, uSpacing * 0.5, uInvert);
    m *= vec2(a.a, b.a);
    float total = (m.x + m.y) * uDryWet;
    vec4 colour = clamp(interpolate(a, b, m.y / max(m.x + m.y, 0.000001)), 0.0, 1.0);
    outColor = interpolate(colour, src, 1.0 - total);
}
