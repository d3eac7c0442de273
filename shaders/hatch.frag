// A pen drawing of the picture: the darker a place, the more line directions cross there.
#version 150

uniform sampler2D tex0;

in vec2 texCoord0;
flat in ivec2 texDim0;

out vec4 outColor;

const float spacing = 8.0;
const float lineWidth = 1.0;

// 1 on a line of the family that runs across the picture at `slope`, else 0.
float onLine(vec2 pixel, float slope) {
    return step(mod(pixel.x + slope * pixel.y, spacing), lineWidth);
}

void main() {
    vec4 source = texture(tex0, texCoord0);
    float luma = dot(source.rgb, vec3(0.2125, 0.7154, 0.0721));
    vec2 pixel = texCoord0 * vec2(texDim0);
    float ink = 0.0;
    if (luma < 0.8)
        ink = max(ink, onLine(pixel, 1.0));
    if (luma < 0.6)
        ink = max(ink, onLine(pixel, -1.0));
    if (luma < 0.4)
        ink = max(ink, onLine(pixel, 0.0));
    if (luma < 0.2)
        ink = max(ink, onLine(pixel.yx, 0.0));
    outColor = vec4(vec3(1.0 - ink), source.a);
}
