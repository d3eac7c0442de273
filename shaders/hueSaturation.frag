#version 150

// Turns the hue (in turns) and scales the saturation in the hexcone HSV model.

uniform sampler2D tex0;
uniform float hue;
uniform float saturation;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 c = texture(tex0, texCoord0);
    float value = max(max(c.r, c.g), c.b);
    float d = value - min(min(c.r, c.g), c.b);
    float s = d / (value + 1e-10);
    float divisor = 6.0 * d + 1e-10;
    float h;
    if (value == c.r)
        h = (c.g - c.b) / divisor;
    else if (value == c.g)
        h = 1.0 / 3.0 + (c.b - c.r) / divisor;
    else
        h = 2.0 / 3.0 + (c.r - c.g) / divisor;
    h += hue;
    s *= saturation;
    vec3 p = abs(fract(vec3(h) + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    outColor = vec4(value * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), s), c.a);
}
