#version 150

// Moves, turns and scales the picture about an anchor in the square coordinates of
// pass2.vert, fills the uncovered area by the wrap mode and cross-fades with the original.

uniform sampler2D tex0;
uniform vec2 uAnchor;
uniform vec2 uOffset;
uniform vec2 uScale;
uniform bool uLinkScale;
uniform float uRotation;
uniform int uWrap;
uniform float uWrapGain;
uniform float uDryWet;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;

out vec4 outColor;

vec2 equidistCoordToNormCoord(vec2 equidist) {
    vec2 low = vec2(xAbsoluteRange.x, yAbsoluteRange.x);
    vec2 high = vec2(xAbsoluteRange.y, yAbsoluteRange.y);
    return ((equidist + 1.0) * 0.5 * (high - low) + low) / vec2(texDim0);
}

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

// Keeps a scale of zero from dividing by zero; the sign stays.
float guardedScale(float s) {
    return s < 0.0 ? -max(-s, 1e-10) : max(s, 1e-10);
}

vec4 mixPlus(vec4 a, vec4 b, float amount) {
    float alphaA = a.a * (1.0 - amount);
    float alphaB = b.a * amount;
    float total = alphaA + alphaB;
    float ratio = total == 0.0 ? 0.5 : alphaB / total;
    return vec4(mix(a.rgb, b.rgb, ratio), clamp(total, 0.0, 1.0));
}

void main() {
    vec2 c = vuUv;
    c = c - uAnchor - uOffset;
    float cosine = cos(uRotation);
    float sine = sin(uRotation);
    c = vec2(c.x * cosine + c.y * sine, -c.x * sine + c.y * cosine);
    vec2 scale = vec2(uScale.x, uLinkScale ? uScale.x : uScale.y);
    c = c / vec2(guardedScale(scale.x), guardedScale(scale.y));
    c = c + uAnchor;
    vec4 pixel = getWrappedPix(tex0, equidistCoordToNormCoord(c), uWrap, uWrapGain);
    vec4 orig = texture(tex0, texCoord0);
    outColor = mixPlus(orig, pixel, uDryWet);
}
