#version 150

// One directional pass of the bokeh blur: samples along uBlurDir, weighted so that bright,
// opaque samples dominate (luminance above the threshold to the eighth power, alpha to
// the sixteenth). Several passes in turned directions build the bokeh's shape.

uniform sampler2D tex0;
uniform vec2 uBlurDir;
uniform bool uRound;
uniform float uLumThresh;
uniform float uLumThreshSoft;
uniform int uWrapMode;
uniform float uWrapGain;

in vec2 texCoord0;
flat in ivec2 texDim0;
in vec2 xAbsoluteRange;
in vec2 yAbsoluteRange;
in vec2 vuUv;
in vec2 texRatio;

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
    vec2 direction = uBlurDir * 0.1;
    float stepSize = uRound ? 0.25 : 0.1;
    int count = uRound ? 5 : 11;
    float k = uLumThreshSoft * uLumThreshSoft * uLumThreshSoft;
    float threshold = max(0.001, uLumThresh / (1.0 + 2.0 * k));
    vec4 sum = vec4(0.0);
    vec4 weightSum = vec4(0.0);
    for (int i = 0; i < count; ++i) {
        float t = -0.5 + float(i) * stepSize;
        vec4 pix = getWrappedPix(tex0, texCoord0 + direction * t * texRatio, uWrapMode, uWrapGain);
        float level = dot(pix.rgb, vec3(0.299, 0.587, 0.114)) * pix.a;
        float colourWeight = level <= threshold ? 0.0 : pow(level - threshold, 8.0);
        colourWeight = max(colourWeight + k * k * k * 0.01, 1e-10);
        vec4 weight = vec4(vec3(colourWeight), pow(pix.a, 16.0));
        sum += pix * weight;
        weightSum += weight;
    }
    outColor = sum / max(weightSum, vec4(1e-12));
}
