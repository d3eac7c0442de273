#version 150

// Distorts the picture inside a region of `shape` corners (a circle for many) of radius
// `size` around centerPos: pulls it towards the centre (zoom), twists it (turn), drags it
// towards the rim (pinch) and changes its brightness, faded from the centre to the rim;
// then mixes the result with the input by separate dry and wet gains. Reads beyond the
// picture repeat it.

uniform sampler2D tex0;
uniform vec3 centerPos;
uniform float dry;
uniform float wet;
uniform float angle;
uniform float size;
uniform float turn;
uniform float pinch;
uniform float ease;
uniform float amount;
uniform float shape;
uniform float zoom;
uniform float bright;
uniform ivec2 texdim;

in vec2 texCoord0;

out vec4 outColor;

const float pi = 3.14159265358979;

// x^e with 0^0 taken as 1.
float easedPow(float x, float e) {
    return e == 0.0 ? 1.0 : pow(max(x, 0.0), e);
}

vec2 turnAbout(vec2 q, vec2 origin, float theta) {
    vec2 d = q - origin;
    return origin + vec2(d.x * cos(theta) + d.y * sin(theta), -d.x * sin(theta) + d.y * cos(theta));
}

// The distance of st from the centre measured against a regular polygon of `corners`.
float polygonDistance(vec2 st, float corners) {
    float a = atan(st.x, st.y) + pi - angle;
    float k = 2.0 * pi / max(corners, 1.0);
    float x = floor(0.5 + a / k) * k - a;
    return cos(x) * length(st);
}

void main() {
    vec2 c = centerPos.xy;
    vec2 p = texCoord0;
    float ratio = float(texdim.x) / float(texdim.y);
    vec4 orig = texture(tex0, p);
    vec2 towards = p - c;
    vec2 rim = c + (towards == vec2(0.0) ? vec2(0.0) : normalize(towards)) * size;
    float z = sign(zoom) * zoom * zoom;

    vec2 st = towards / vec2(1.0, ratio);
    float dist = mix(polygonDistance(st, floor(shape)), polygonDistance(st, ceil(shape)), fract(shape)) / size;

    float brightness = 1.0;
    vec2 q = p;
    if (dist <= 1.0) {
        float f = 1.0 - dist;
        float fs = easedPow(0.5 - 0.5 * cos(pi * f), ease);
        float fp = easedPow(f, ease);
        vec2 d = p;
        if (z != 0.0) {
            d = mix(p, c, min(z, 1.0) * easedPow(fs, 1.0 / (z * z)));
        }
        d = turnAbout(d, c, turn * fp);
        d = mix(d, turnAbout(rim, c, 0.1 * turn * fp), fp * pinch);
        brightness = mix(1.0, bright, fp);
        q = mix(p, d, amount);
    }
    vec4 result = texture(tex0, mod(vec2(q.x - 1.0, q.y), 1.0)) * brightness;
    outColor = vec4(orig.rgb * dry + result.rgb * wet, orig.a);
}
