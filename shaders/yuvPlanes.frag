#version 150

// Video-range BT.601 YUV to RGB from three planes: tex0 is luma, tex1 and tex2 the blue and
// red differences. `sampleScale` brings the samples to the 8-bit scale: 1 for 8-bit planes,
// and for deeper samples, kept in the low bits of 16-bit planes, 65535 / (255 * 2^(depth - 8)).

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform float sampleScale;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    float y = 1.1643835616438356 * (texture(tex0, texCoord0).r * sampleScale - 0.0625);
    float u = texture(tex1, texCoord0).r * sampleScale - 0.5;
    float v = texture(tex2, texCoord0).r * sampleScale - 0.5;
    outColor = vec4(y + 1.5960267857142858 * v,
                    y - 0.3917622900949137 * u - 0.8129687875155017 * v,
                    y + 2.017232142857143 * u,
                    1.0);
}
