#version 150

// A picture from three planes, one component each, to RGB: tex0 is luma (or red), tex1 and
// tex2 the blue and red differences (or green and blue). `sampleScale` brings the samples to
// the 8-bit scale: 1 for 8-bit planes, and for deeper samples, kept in the low bits of 16-bit
// planes, 65535 / (255 * 2^(depth - 8)). The colour is toRgb * (samples - zero).
// `chromaScale` maps the picture's texture coordinates onto the planes of tex1 and tex2:
// the picture's size over the subsampled planes' size times their subsampling, so that each
// of their samples lies at the centre of the pixels it covers, also where an odd picture's
// last sample covers one pixel only.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float sampleScale;
uniform vec2 chromaScale;
uniform mat3 toRgb;
uniform vec3 zero;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec2 chromaCoord = texCoord0 * chromaScale;
    vec3 samples = vec3(texture(tex0, texCoord0).r, texture(tex1, chromaCoord).r, texture(tex2, chromaCoord).r);
    outColor = vec4(toRgb * (samples * sampleScale - zero), 1.0);
}
