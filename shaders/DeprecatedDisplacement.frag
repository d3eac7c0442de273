#version 150

// The oldest displacement: one channel of the map (tex1) moves the picture along one
// direction (angle, radians) around an offset. wrapmode fades between edge treatments:
// 0 transparent outside, 1 mirrored, 2 repeated, 3 clamped, towards 4 transparent again.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform int channel;
uniform float amount;
uniform float offset;
uniform float angle;
uniform float wrapmode;
uniform ivec2 texdim;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    float ratio = float(texdim.x) / float(texdim.y);
    vec4 map = texture(tex1, texCoord0);
    float weight = map[clamp(channel, 0, 3)];
    weight = mix(weight, length(map.rgb), floor(float(channel) * 0.25));
    float displacement = (offset - weight) * amount;
    vec2 shift = vec2(-displacement * sin(angle), -displacement * cos(angle));
    shift.y *= ratio;
    vec2 p = texCoord0 + shift;
    bool inside = all(greaterThanEqual(p, vec2(0.0))) && all(lessThanEqual(p, vec2(1.0)));

    vec4 color = vec4(0.0);
    if (wrapmode < 1.0 && inside) {
        color = texture(tex0, p);
    }
    if (wrapmode > 0.0 && wrapmode < 2.0) {
        vec2 m = mod(p, 1.0);
        color = mix(color, texture(tex0, mix(m, 1.0 - m, floor(mod(p, 2.0)))), min(wrapmode, 1.0));
    }
    if (wrapmode > 1.0 && wrapmode < 3.0) {
        color = mix(color, texture(tex0, mod(p, 1.0)), min(wrapmode - 1.0, 1.0));
    }
    if (wrapmode > 2.0) {
        color = mix(color, texture(tex0, p), min(wrapmode - 2.0, 1.0));
    }
    if (wrapmode > 3.0 && !inside) {
        color = mix(color, vec4(0.0), min(wrapmode - 3.0, 1.0));
    }
    outColor = color;
}
