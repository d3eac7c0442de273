#version 150

// Scales the picture by the brightness of a second one: the length of its gained colour,
// unclamped, or one minus it when inverted.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float gain;
uniform int invert;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 m = texture(tex1, texCoord0) * gain;
    float intensity = length(m.rgb);
    outColor = texture(tex0, texCoord0) * mix(intensity, 1.0 - intensity, float(invert));
}
