#version 150

// The note colour table of the Tabula instrument: shown as vertical stripes across the
// picture, or used as a lookup by luminance for the sidechain picture, mixing the table's
// colour and the picture's in YUV by the brightness and colour mix amounts.

uniform sampler2D noteTex;
uniform sampler2D sidechain;
uniform int uLookupTableWidth;
uniform bool uUseSidechain;
uniform float uSidechainBrightness;
uniform float uSidechainSaturation;
uniform float uBrightnessMix;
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

// The chroma scale that keeps a colour of luminance y inside the range at luminance ym.
float chromaScale(float range, float rangeMixed) {
    return range == 0.0 ? 0.0 : min(range / rangeMixed, 1.0) / range;
}

vec3 mixInYuv(vec3 tableColour, vec3 pictureColour) {
    vec3 a = toYuv(tableColour);
    vec3 b = toYuv(pictureColour);
    float ym = mix(a.x, b.x, uBrightnessMix);
    float r1 = min(a.x, 1.0 - a.x);
    float r2 = min(b.x, 1.0 - b.x);
    float rm = min(ym, 1.0 - ym);
    float scale = mix(chromaScale(r1, rm), chromaScale(r2, rm), uColorMix);
    vec2 uv = mix(a.yz, b.yz, uColorMix);
    return vec3(ym, uv * scale * rm);
}

void main() {
    if (!uUseSidechain) {
        outColor = clamp(tableEntry(int(0.5 + texCoord0.x * float(uLookupTableWidth))), 0.0, 1.0);
        return;
    }
    vec4 picture = texture(sidechain, texCoord0);
    vec3 pictureColour = picture.rgb * picture.a;
    float luminance = dot(pictureColour, lumaWeights);
    int column = clamp(int(0.5 + luminance * float(uLookupTableWidth)), 1, uLookupTableWidth - 2);
    vec4 entry = tableEntry(column);
    float brightness = mix(1.0, uSidechainBrightness, uBrightnessMix);
    float saturation = mix(1.0, uSidechainSaturation, uColorMix);
    vec3 yuv = mixInYuv(entry.rgb, pictureColour);
    yuv.yz *= saturation;
    outColor = clamp(vec4(toRgb(yuv) * brightness, entry.a), 0.0, 1.0);
}
