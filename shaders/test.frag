#version 150

// Three inputs side by side: tex0 on the left third, tex1 in the middle, tex2 on the right.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    if (texCoord0.x < 0.33)
        outColor = texture(tex0, texCoord0);
    else if (texCoord0.x < 0.66)
        outColor = texture(tex1, texCoord0);
    else
        outColor = texture(tex2, texCoord0);
}
