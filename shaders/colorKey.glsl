// The colour key of the keyer, shared by its three colour spaces: from the distance of
// the matte (premultiplied by its alpha) to the key colour in the shader's space, pixels
// near the key colour show the background (tex1), the rest the fill (tex2).

#ifndef COLORKEY_GLSL
#define COLORKEY_GLSL

#include "colorMix.glsl"
#include "smoothStep.glsl"

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform vec3 uColorKeyColor;
uniform float uColorSoftness;
uniform float uColorTolerance;
uniform bool uColorInvert;

in vec2 texCoord0;

// The matte's colour as the key measures it.
vec3 keyedMatte() {
    vec4 matte = texture(tex0, texCoord0);
    return matte.rgb * matte.a;
}

vec4 keyByDistance(float dist) {
    float soft = uColorSoftness * pow(max(uColorTolerance, 0.0), 0.4);
    float m = smoothStep(uColorTolerance, clamp(uColorTolerance + soft, 0.0, 1.0), dist);
    if (uColorInvert)
        m = 1.0 - m;
    return mixPlus(texture(tex1, texCoord0), texture(tex2, texCoord0), m);
}

#endif
