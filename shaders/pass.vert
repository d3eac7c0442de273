#version 150

uniform mat4 ciModelViewProjection;

in vec4 ciPosition;
in vec2 ciTexCoord0;

out vec2 texCoord0;

void main() {
    texCoord0 = ciTexCoord0;
    gl_Position = ciModelViewProjection * ciPosition;
}
