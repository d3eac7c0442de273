#version 150

// Mixes the blur device's input (tex0) with its blurred image (tex1) by uDryWet: a
// sharpen for a negative uDryWet, a glow when uInputThru, else the bokeh result (version 3 of the device: the bokeh result scaled plainly).

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float uDryWet;
uniform float uAmount;
uniform float uInputGain;
uniform bool uInputThru;

in vec2 texCoord0;

out vec4 outColor;

vec4 addPlus(vec4 base, vec4 blend, float k) {
    float total = base.a + blend.a * k;
    float ratio = total == 0.0 ? 0.5 : blend.a * k / total;
    return vec4(mix(base.rgb, blend.rgb, ratio) * max(total, 1.0), total);
}

vec4 mixPlus(vec4 c1, vec4 c2, float m) {
    float a1 = c1.a * (1.0 - m);
    float a2 = c2.a * m;
    float total = a1 + a2;
    float ratio = total == 0.0 ? 0.5 : a2 / total;
    return vec4(mix(c1.rgb, c2.rgb, ratio), clamp(total, 0.0, 1.0));
}

void main() {
    vec4 source = texture(tex0, texCoord0);
    vec4 blur = clamp(texture(tex1, texCoord0), 0.0, 1.0);
    vec4 result;
    if (uDryWet < 0.0) {
        float sharpen = (uAmount / 4.0) * (uAmount / 4.0) * 64.0;
        result = vec4(mix(source.rgb, blur.rgb, sharpen), source.a);
    } else if (uInputThru) {
        result = addPlus(vec4(blur.rgb, blur.a * uAmount), source, uInputGain);
    } else {
        result = blur * uAmount;
    }
    outColor = clamp(mixPlus(source, result, uDryWet), 0.0, 1.0);
}
