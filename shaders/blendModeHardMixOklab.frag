#version 150

// The blend mode "Hard Mix_Oklab": "Hard Mix" with its colours mixed in Oklab space.
// Written by scripts/generate-blend-shaders.py: change the script, not this file.

uniform sampler2D baseTex;
uniform sampler2D blendTex;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

// Colours are mixed as the cube roots of their cone responses. Oklab is a linear map of
// those, so a straight mix here is a straight mix in Oklab. Colours far apart can come
// back with negative linear channels; every power clamps its base at 0 first.
vec3 toCubeRootLms(vec3 color) {
    vec3 linear = pow(max(color, 0.0), vec3(1.0 / 0.4545));
    vec3 lms = vec3(dot(vec3(0.4121656120, 0.5362752080, 0.0514575653), linear),
                    dot(vec3(0.2118591070, 0.6807189584, 0.1074065790), linear),
                    dot(vec3(0.0883097947, 0.2818474174, 0.6302613616), linear));
    return pow(max(lms, 0.0), vec3(1.0 / 3.0));
}

vec3 fromCubeRootLms(vec3 cubeRoots) {
    vec3 lms = cubeRoots * cubeRoots * cubeRoots;
    vec3 linear = vec3(dot(vec3(4.0767245293, -3.3072168827, 0.2307590544), lms),
                       dot(vec3(-1.2681437731, 2.6093323231, -0.3411344290), lms),
                       dot(vec3(-0.0041119885, -0.7034763098, 1.7068625689), lms));
    return pow(max(linear, 0.0), vec3(0.4545));
}

vec3 oklabMix(vec3 x, vec3 y, float h) {
    return fromCubeRootLms(mix(toCubeRootLms(x), toCubeRootLms(y), h));
}

float colorBurn(float base, float blend) {
    return blend == 0.0 ? 0.0 : max(1.0 - (1.0 - base) / blend, 0.0);
}

float colorDodge(float base, float blend) {
    return blend == 1.0 ? 1.0 : min(base / (1.0 - blend), 1.0);
}

float vividLight(float base, float blend) {
    return blend < 0.5 ? colorBurn(base, 2.0 * blend) : colorDodge(base, 2.0 * (blend - 0.5));
}

float hardMix(float base, float blend) {
    return vividLight(base, blend) < 0.5 ? 0.0 : 1.0;
}

vec3 blendColor(vec3 base, vec3 blend) {
    return vec3(hardMix(base.r, blend.r), hardMix(base.g, blend.g), hardMix(base.b, blend.b));
}

void main() {
    vec4 base = texture(baseTex, texCoord0);
    vec4 blend = texture(blendTex, texCoord0);
    vec3 result = blendColor(base.rgb, blend.rgb);
    outColor = vec4(oklabMix(base.rgb, result, amount * blend.a), base.a);
}
