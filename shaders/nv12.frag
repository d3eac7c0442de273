#version 150

// An NV12 picture to RGB: tex0 is the luma plane, tex1 the interleaved chroma plane of half
// the picture's size, rounded up. The colour is toRgb * (samples - zero). `chromaScale` maps
// the picture's texture coordinates onto the chroma plane: the picture's size over twice
// the chroma plane's, so that each chroma sample lies at the centre of the four pixels it
// covers, also where an odd picture's last chroma sample covers fewer.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec2 chromaScale;
uniform mat3 toRgb;
uniform vec3 zero;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec3 samples = vec3(texture(tex0, texCoord0).r, texture(tex1, texCoord0 * chromaScale).rg);
    outColor = vec4(toRgb * (samples - zero), 1.0);
}
