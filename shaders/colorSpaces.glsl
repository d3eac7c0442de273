// Colour spaces shared by the colour effects: the sRGB transfer, BT.601 Y'UV and Oklab.

#ifndef COLORSPACES_GLSL
#define COLORSPACES_GLSL

// The sRGB transfer functions, linear light to encoded values and back.
float linearToSrgb(float v) {
    return v < 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

float srgbToLinear(float v) {
    return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

vec3 linearToSrgb(vec3 c) {
    return vec3(linearToSrgb(c.r), linearToSrgb(c.g), linearToSrgb(c.b));
}

vec3 srgbToLinear(vec3 c) {
    return vec3(srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b));
}

// BT.601 Y'UV; the RGBA forms pass alpha through.
vec3 rgb2yuv(vec3 c) {
    return vec3(dot(c, vec3(0.299, 0.587, 0.114)), dot(c, vec3(-0.147, -0.289, 0.436)),
                dot(c, vec3(0.615, -0.515, -0.100)));
}

vec3 yuv2rgb(vec3 yuv) {
    return vec3(yuv.x + 1.140 * yuv.z, yuv.x - 0.394 * yuv.y - 0.581 * yuv.z, yuv.x + 2.032 * yuv.y);
}

vec4 rgb2yuv(vec4 c) {
    return vec4(rgb2yuv(c.rgb), c.a);
}

vec4 yuv2rgb(vec4 yuv) {
    return vec4(yuv2rgb(yuv.rgb), yuv.a);
}

float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

// Linear RGB to cone responses; their cube roots are the space colours are mixed in.
vec3 linearRgbToLms(vec3 c) {
    return vec3(dot(vec3(0.4121656120, 0.5362752080, 0.0514575653), c),
                dot(vec3(0.2118591070, 0.6807189584, 0.1074065790), c),
                dot(vec3(0.0883097947, 0.2818474174, 0.6302613616), c));
}

vec3 lmsToLinearRgb(vec3 lms) {
    return vec3(dot(vec3(4.0767245293, -3.3072168827, 0.2307590544), lms),
                dot(vec3(-1.2681437731, 2.6093323231, -0.3411344290), lms),
                dot(vec3(-0.0041119885, -0.7034763098, 1.7068625689), lms));
}

// The cube root with the sign kept, so negative responses stay defined.
vec3 signedCubeRoot(vec3 v) {
    return sign(v) * pow(abs(v), vec3(1.0 / 3.0));
}

// An sRGB-encoded colour as Oklab (L, a, b).
vec3 rgbToOklab(vec3 c) {
    vec3 lms = signedCubeRoot(linearRgbToLms(srgbToLinear(c)));
    return vec3(dot(vec3(0.2104542553, 0.7936177850, -0.0040720468), lms),
                dot(vec3(1.9779984951, -2.4285922050, 0.4505937099), lms),
                dot(vec3(0.0259040371, 0.7827717662, -0.8086757660), lms));
}

#endif
