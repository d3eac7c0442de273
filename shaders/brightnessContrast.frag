#version 150

// Contrast around the grey 0.62, then brightness on all four channels.

uniform sampler2D tex0;
uniform float brightness;
uniform float contrast;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 c = texture(tex0, texCoord0);
    outColor = vec4(mix(vec3(0.62), c.rgb, contrast), c.a) * brightness;
}
