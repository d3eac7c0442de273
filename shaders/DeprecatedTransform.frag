#version 150

// Moves, turns and scales the picture about an anchor in texture coordinates, the turn
// corrected for the aspect ratio; fills the uncovered area by a blend of four wrap modes
// and mixes linearly with the original.

uniform sampler2D tex0;
uniform vec2 scale;
uniform vec2 position;
uniform vec2 anchorPoint;
uniform vec4 wrapMode;
uniform float dryWet;
uniform float rotation;
uniform ivec2 texdim;

in vec2 texCoord0;

out vec4 outColor;

float guardedScale(float s) {
    return s < 0.0 ? -max(-s, 1e-10) : max(s, 1e-10);
}

void main() {
    float ratio = float(texdim.x) / float(texdim.y);
    vec2 c = texCoord0 - anchorPoint - position;
    c.y = c.y / ratio;
    float cosine = cos(rotation);
    float sine = sin(rotation);
    c = vec2(c.x * cosine + c.y * sine, -c.x * sine + c.y * cosine);
    c.y = c.y * ratio;
    c = c / vec2(guardedScale(scale.x), guardedScale(scale.y));
    c = c + anchorPoint;

    vec4 pixel = vec4(0.0);
    if (wrapMode.x > 0.0) {
        bool inside = all(greaterThanEqual(c, vec2(0.0))) && all(lessThanEqual(c, vec2(1.0)));
        if (inside)
            pixel += texture(tex0, c) * wrapMode.x;
        else
            pixel = vec4(0.0);
    }
    if (wrapMode.y > 0.0)
        pixel += texture(tex0, mod(c, 1.0)) * wrapMode.y;
    if (wrapMode.z > 0.0) {
        vec2 m = mod(c, 1.0);
        pixel += texture(tex0, mix(m, 1.0 - m, floor(mod(c, 2.0)))) * wrapMode.z;
    }
    if (wrapMode.w > 0.0)
        pixel += texture(tex0, clamp(c, 0.0, 1.0)) * wrapMode.w;
    outColor = mix(texture(tex0, texCoord0), pixel, dryWet);
}
