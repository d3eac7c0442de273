#version 150

// The note colour table of the first Tabula instrument: premultiplied stripes across the
// picture, or, over a sidechain picture, an opaque mix of the table colour picked by the
// picture's luminance and the picture's own colour, darkened by the note weight.

uniform sampler2D noteTex;
uniform sampler2D gradientTex;
uniform int uLookupTableWidth;
uniform bool uUseSidechain;
uniform float uSidechainBrightness;
uniform float uSidechainSaturation;
uniform float uLumMix;
uniform float uColorMix;

in vec2 texCoord0;

out vec4 outColor;

const vec3 lumaWeights = vec3(0.299, 0.587, 0.114);

vec3 toYuv(vec3 rgb) {
    return vec3(dot(rgb, lumaWeights), dot(rgb, vec3(-0.147, -0.289, 0.436)), dot(rgb, vec3(0.615, -0.515, -0.100)));
}

vec3 toRgb(vec3 yuv) {
    return vec3(yuv.x + 1.140 * yuv.z, yuv.x - 0.394 * yuv.y - 0.581 * yuv.z, yuv.x + 2.032 * yuv.y);
}

vec4 tableEntry(int column) {
    return texelFetch(noteTex, ivec2(clamp(column, 0, uLookupTableWidth - 1), 0), 0);
}

// The chroma direction of a colour, its length mapped away from 0 below the limit k so
// that near-grey colours do not flip direction.
vec2 direction(vec2 uv, float q, float m, float k) {
    float divisor = q < k ? m + q * (k - m) / k : q;
    return divisor == 0.0 ? vec2(0.0) : uv / divisor;
}

vec3 mixColours(vec3 colour1, vec3 colour2, float b2, float s2, float mb, float mc) {
    vec3 a = toYuv(colour1);
    vec3 b = toYuv(colour2);
    float q1 = length(a.yz);
    float q2 = length(b.yz);
    float d = abs(mb - mc) + min(mb, 1.0 - mb) + min(mc, 1.0 - mc);
    float m = d * 0.018;
    float k = 2.0 * m;
    vec2 c1 = direction(a.yz, q1, m, k);
    vec2 c2 = direction(b.yz, q2, m, k);
    float t1 = a.x == 0.0 ? 0.0 : q1 / a.x;
    float t2 = b.x == 0.0 ? 0.0 : q2 / b.x;
    float y = mix(a.x, b.x * b2, mb);
    // A black mix keeps no saturation (the ratio would be undefined).
    t1 = y == 0.0 ? 0.0 : t1 * min(a.x / y, 1.0);
    t2 = y == 0.0 ? 0.0 : t2 * min(b.x / y, 1.0);
    float t = mix(t1, t2 * s2, mc);
    vec2 c = mix(c1, c2, mc);
    return toRgb(vec3(y, y * c * t));
}

void main() {
    if (!uUseSidechain) {
        vec4 entry = tableEntry(int(0.5 + texCoord0.x * float(uLookupTableWidth)));
        outColor = vec4(entry.rgb * entry.a, entry.a);
        return;
    }
    vec4 picture = texture(gradientTex, texCoord0);
    int column = clamp(int(0.5 + dot(picture.rgb, lumaWeights) * float(uLookupTableWidth)), 1, uLookupTableWidth - 2);
    vec4 entry = tableEntry(column);
    vec3 mixed = mixColours(entry.rgb, picture.rgb, uSidechainBrightness, uSidechainSaturation, uLumMix, uColorMix);
    outColor = vec4(mixed * entry.a, 1.0);
}
