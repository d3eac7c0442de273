#version 150

// Fits (0), fills (1), stretches (2) or shows at native size (any other mode) an image of
// uOriginalDim pixels in the target, turned by uQuarterTurns quarter turns; transparent
// black where the image does not reach.

uniform sampler2D blendTex;
uniform bool uFlip;
uniform int uStretchMode;
uniform int uQuarterTurns;
uniform ivec2 uOriginalDim;

in vec2 texCoord0;
flat in ivec2 texDim0;

out vec4 outColor;

vec2 rotateByQuarterTurns(vec2 v, int turns) {
    if (turns == 1)
        return vec2(v.y, -v.x);
    if (turns == 2)
        return -v;
    if (turns == 3)
        return vec2(-v.y, v.x);
    return v;
}

vec2 rotatedBounds(vec2 size, int turns) {
    return turns % 2 == 1 ? size.yx : size;
}

vec2 rotateResizeCoord() {
    int turns = uQuarterTurns & 3; // modulo 4 into 0..3; GLSL leaves % of a negative number undefined
    vec2 target = vec2(texDim0);
    vec2 original = vec2(uOriginalDim);
    vec2 c = texCoord0 - 0.5;
    if (uFlip)
        c.y = -c.y;
    float originalRatio = original.x / original.y;
    float targetRatio = target.x / target.y;
    if (uStretchMode == 0 || uStretchMode == 1) {
        float toOriginal = max(original.x / target.x, original.y / target.y);
        float scaler;
        if (uStretchMode == 1) {
            vec2 turnedTarget = rotatedBounds(target, turns);
            scaler = max(turnedTarget.x / original.x, turnedTarget.y / original.y) * toOriginal;
        } else {
            vec2 turnedOriginal = rotatedBounds(original, turns);
            scaler = min(target.x / turnedOriginal.x, target.y / turnedOriginal.y) * toOriginal;
        }
        if (originalRatio > 1.0) {
            vec2 aspect = vec2(max(originalRatio, targetRatio), 1.0 / min(targetRatio / originalRatio, 1.0));
            c = rotateByQuarterTurns(c * aspect / scaler, turns);
            c.x /= originalRatio;
        } else {
            // The landscape branch with the axes swapped, so portrait and square images
            // keep their aspect too.
            vec2 aspect = vec2(1.0 / min(originalRatio / targetRatio, 1.0), max(1.0 / originalRatio, 1.0 / targetRatio));
            c = rotateByQuarterTurns(c * aspect / scaler, turns);
            c.y *= originalRatio;
        }
    } else if (uStretchMode == 2) {
        c = rotateByQuarterTurns(c, turns);
    } else {
        c *= target / original;
        c.y /= originalRatio;
        c = rotateByQuarterTurns(c, turns);
        c.y *= originalRatio;
    }
    return c + 0.5;
}

void main() {
    vec2 source = rotateResizeCoord();
    if (any(lessThan(source, vec2(0.0))) || any(greaterThan(source, vec2(1.0))))
        outColor = vec4(0.0);
    else
        outColor = texture(blendTex, source);
}
