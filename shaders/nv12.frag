#version 150

// Video-range BT.601 YUV to RGB: tex0 is the luma plane, tex1 the interleaved chroma plane.

uniform sampler2D tex0;
uniform sampler2D tex1;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    float y = 1.1643835616438356 * (texture(tex0, texCoord0).r - 0.0625);
    vec2 chroma = texture(tex1, texCoord0).rg - 0.5;
    float u = chroma.x;
    float v = chroma.y;
    outColor = vec4(y + 1.5960267857142858 * v,
                    y - 0.3917622900949137 * u - 0.8129687875155017 * v,
                    y + 2.017232142857143 * u,
                    1.0);
}
