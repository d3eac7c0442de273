#version 150

// One directional draw of the colour swap's map blur: the centre and six taps at +-1, 2,
// 3 times uWidth (equidistant units), outside the image by the wrap mode, all four
// channels averaged alike (the map's channels are weights, not a colour with alpha).

uniform sampler2D tex0;
uniform vec2 uWidth;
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

void main() {
    vec4 orig = texture(tex0, texCoord0);
    if (uWidth == vec2(0.0)) {
        outColor = orig;
        return;
    }
    const float weights[4] = float[4](0.1752, 0.1658, 0.1403, 0.1063);
    vec4 sum = weights[0] * orig;
    for (int k = 1; k <= 3; ++k) {
        for (int side = -1; side <= 1; side += 2) {
            vec2 coord = equidistCoordToNormCoord(vuUv + float(side * k) * uWidth);
            sum += weights[k] * getWrappedPix(tex0, coord, uWrapMode, uWrapGain);
        }
    }
    outColor = sum;
}
