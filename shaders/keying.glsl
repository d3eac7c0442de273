// Colour spaces of the keyers.

#ifndef KEYING_GLSL
#define KEYING_GLSL

// Colour difference with the keyers' own luma weights.
vec2 rgbToCrCb(vec3 c) {
    float y = dot(c, vec3(0.2989, 0.5866, 0.1145));
    return vec2(0.7132 * (c.r - y), 0.5647 * (c.b - y));
}

// The hexcone hue, branch-free, with 1e-10 guarding the divisions.
float rgbToHue(vec3 c) {
    vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
    vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return abs(q.z + (q.w - q.y) / (6.0 * d + 1.0e-10));
}

#endif
