#version 150

// The older displacement: each axis reads its own channel of the map (tex1), 0 red ..
// 3 alpha, 4..7 the length of the map's colour, and moves by its own amount around its
// own offset; wrapmode 1 repeats the picture outside.

uniform sampler2D tex0;
uniform sampler2D tex1;
uniform ivec2 channel;
uniform vec2 amount;
uniform vec2 offset;
uniform int wrapmode;

in vec2 texCoord0;

out vec4 outColor;

void main() {
    vec4 map = texture(tex1, texCoord0);
    float colourLength = length(map.rgb);
    ivec2 index = clamp(channel, 0, 3);
    vec2 weight = vec2(map[index.x], map[index.y]);
    weight = mix(weight, vec2(colourLength), floor(vec2(channel) * 0.25));
    vec2 point = texCoord0 - weight * amount + (offset - weight) * amount;
    point = mix(point, mod(point, 1.0), float(wrapmode));
    outColor = texture(tex0, point);
}
