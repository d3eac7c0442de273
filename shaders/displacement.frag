#version 150

// Moves every pixel along a direction by an amount that the map (tex1) weights pixel by
// pixel: its luminance (uComponent 0), its chroma, which also turns the direction by the
// hue (1), or one of its channels times its alpha (2 red .. 5 alpha). uDisplacementPolar
// is (amount in equidistant units, direction in degrees clockwise from straight up).

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform int uComponent;
uniform vec2 uDisplacementPolar;
uniform float uShift;
uniform int uWrapMode;
uniform float uWrapGain;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;

out vec4 outColor;

// Equidistant coordinates (vuUv of "pass2.vert") back to normalised texture coordinates.
vec2 equidistCoordToNormCoord(vec2 equidist) {
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    return ((equidist + 1.0) * 0.5 * (high - low) + low) / vec2(texDim0);
}

// Samples at a normalised coordinate; outside the image by the wrap mode (0 none, 1 wrap,
// 2 mirror, 3 clamp) with the alpha times wrapGain. Other modes give transparent black.
vec4 getWrappedPix(sampler2D tex, vec2 coord, int mode, float wrapGain) {
    if (mode < 0 || mode > 3) {
        return vec4(0.0);
    }
    if (all(greaterThanEqual(coord, vec2(0.0))) && all(lessThanEqual(coord, vec2(1.0)))) {
        return texture(tex, coord);
    }
    if (mode == 0) {
        return vec4(0.0);
    }
    vec2 folded = clamp(coord, 0.0, 1.0);
    if (mode == 1) {
        folded = mod(coord, 1.0);
    } else if (mode == 2) {
        vec2 m = mod(coord, 1.0);
        folded = mix(m, 1.0 - m, floor(mod(coord, 2.0)));
    }
    vec4 pix = texture(tex, folded);
    pix.a *= wrapGain;
    return pix;
}

const float pi = 3.14159265358979;

void main() {
    vec2 polar = vec2(uDisplacementPolar.x, -2.0 * pi * (uDisplacementPolar.y - 90.0) / 360.0);
    vec4 map = texture(tex1, texCoord0);
    float weight = 0.0;
    float hueAngle = 0.0;
    if (uComponent == 0) {
        weight = dot(map.rgb, vec3(0.299, 0.587, 0.114)) * map.a;
    } else if (uComponent == 1) {
        vec2 chroma = vec2(dot(map.rgb, vec3(-0.4714045, 0.2357022, 0.2357022)),
                           dot(map.rgb, vec3(0.0, -0.4082483, 0.4082483)));
        bool neutral = chroma == vec2(0.0);
        weight = length(chroma) * map.a;
        hueAngle = neutral ? 0.0 : -atan(chroma.y, chroma.x);
    } else if (uComponent >= 2 && uComponent <= 5) {
        weight = map[uComponent - 2] * map.a;
    }
    polar.y += hueAngle;
    polar.x -= uShift * weight * 0.5;
    vec2 shift = vec2(polar.x * cos(polar.y), polar.x * sin(polar.y)) * 2.0 * weight;
    outColor = getWrappedPix(tex0, equidistCoordToNormCoord(vuUv - shift), uWrapMode, uWrapGain);
}
