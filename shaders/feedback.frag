#version 150

// Mixes the input (tex0, gained by uInputGain) with the previous output or a sidechain
// (tex1), scaled and turned about uAnchor and shifted by uOffsetPolar (distance,
// direction in degrees clockwise from straight up), by uRatio and one of three rules:
// 0 additive, 1 maximum, 2 difference.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float uRatio;
uniform float uInputGain;
uniform float uFbGain;
uniform float uWrapGain;
uniform int uBlendMode;
uniform int uWrap;
uniform float uRotation;
uniform vec2 uOffsetPolar;
uniform vec2 uScale;
uniform bool uLinkScale;
uniform vec2 uAnchor;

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

vec2 feedbackCoord() {
    float direction = -2.0 * pi * (uOffsetPolar.y - 90.0) / 360.0;
    vec2 offset = uOffsetPolar.x * vec2(cos(direction), sin(direction));
    vec2 m = vuUv - uAnchor;
    m /= uLinkScale ? vec2(max(uScale.x, 1e-10)) : max(uScale, vec2(1e-10));
    float beta = -2.0 * pi * uRotation / 360.0;
    m = vec2(m.x * cos(beta) + m.y * sin(beta), -m.x * sin(beta) + m.y * cos(beta));
    return equidistCoordToNormCoord(m + uAnchor - offset);
}

void main() {
    vec4 source = texture(tex0, texCoord0);
    float gained = source.a * uInputGain;
    source = vec4(source.rgb * max(gained, 1.0), min(gained, 1.0));
    vec4 fb = getWrappedPix(tex1, feedbackCoord(), uWrap, uWrapGain);
    float sourceAlpha = source.a * (1.0 - uRatio);
    float fbAlpha = fb.a * uRatio;

    vec4 result;
    if (uBlendMode == 1 || uBlendMode == 2) {
        vec3 echo = uRatio * uFbGain * fb.rgb;
        vec3 color = uBlendMode == 1 ? max(source.rgb, echo) : abs(source.rgb - echo);
        float alpha = sourceAlpha + fbAlpha * uFbGain;
        result = vec4(color * max(alpha, 1.0), alpha);
    } else {
        float total = sourceAlpha + fbAlpha;
        float ratio = total == 0.0 ? 0.5 : fbAlpha / total;
        vec3 color = mix(source.rgb, fb.rgb, ratio) * max(total, 1.0);
        float alpha = min(total, 1.0) * uFbGain;
        result = vec4(color * max(alpha, 1.0), alpha);
    }
    outColor = clamp(result, 0.0, 1.0);
}
