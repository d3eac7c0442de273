#version 150

// Stands in for an ISF shader that could not be built: opaque black.

out vec4 outColor;

void main() {
    outColor = vec4(0.0, 0.0, 0.0, 1.0);
}
