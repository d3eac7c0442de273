#version 150

// The older feedback's echo: the input times gain plus the last echo (tex1), shifted
// towards origin by offset, times amount.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform vec2 origin;
uniform vec2 offset;
uniform float gain;
uniform float amount;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec2 shift = (origin - texCoord0) * offset;
    outColor = texture(tex0, texCoord0) * gain + texture(tex1, texCoord0 - shift) * amount;
}
