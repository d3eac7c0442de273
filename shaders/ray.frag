#version 150

// Light shafts: every pixel gathers the light of fifty samples on the line towards the
// light position, from those below (or above) a luminance threshold, falling off along
// the line, and adds it to the picture.

uniform sampler2D tex0;
uniform vec3 lightPos;
uniform float dry;
uniform float wet;
uniform float rayLength;
uniform float decay;
uniform float fadeIn;
uniform float lumThresh;
uniform int hiPass;
uniform float xyBend;
uniform float time;
uniform ivec2 texdim;

in vec2 texCoord0;

out vec4 outColor;

const int samples = 50;

// A jitter that changes every frame.
float rnd(vec2 v) {
    return fract(sin(dot(v, (time + 0.2) * vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    vec2 uv = texCoord0;
    float ratio = float(texdim.x) / float(texdim.y);
    vec4 p = texture(tex0, uv);
    vec2 light = lightPos.xy;
    float distanceToLight = length((uv - light) / vec2(1.0, ratio));

    vec2 s = uv - light;
    if (xyBend > 1.0)
        s.x *= xyBend;
    else
        s.y /= xyBend;
    s = s * rayLength / float(samples);

    vec3 sum = vec3(0.0);
    float weight = 1.0;
    for (int i = 0; i < samples; ++i) {
        vec2 o = float(i) * s;
        o = o + rnd(0.254324211567 * o) * s;
        vec3 c = texture(tex0, uv - o).rgb;
        float l = 0.2125 * c.r + 0.7154 * c.g + 0.0721 * c.b;
        bool bright = l > lumThresh;
        if (hiPass != 0 ? bright : !bright)
            sum += c * weight;
        weight *= decay;
    }
    sum *= 0.1;

    if (fadeIn > 0.00001)
        sum *= clamp((pow(distanceToLight, 0.7) - 0.2 * fadeIn) / fadeIn, 0.0, 1.0);

    outColor = vec4(p.rgb * dry + sum * wet, p.a);
}
