#version 150

// Keeps the bright parts of the picture for the glow: every channel, alpha included,
// scaled by a smooth step of the luminance from uLumThresh over 2 * uLumThreshSoft².

uniform sampler2D tex0;
uniform float uLumThresh;
uniform float uLumThreshSoft;

in vec2 texCoord0;

out vec4 outColor;

// The smooth step of every effect: reversed edges fall from 1 to 0, equal edges are a
// step (0 below the edge, 1 from it on).
float smoothStep(float edge0, float edge1, float x) {
    if (edge0 == edge1) {
        return x < edge0 ? 0.0 : 1.0;
    }
    float t = clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void main() {
    vec4 color = texture(tex0, texCoord0);
    float luminance = dot(color.rgb, vec3(0.299, 0.587, 0.114));
    float end = uLumThresh + 2.0 * uLumThreshSoft * uLumThreshSoft;
    float amount = smoothStep(uLumThresh, end, luminance);
    outColor = clamp(color * amount, 0.0, 1.0);
}
