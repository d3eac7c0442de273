// HSL conversions; hue, saturation and lightness all in [0, 1].

vec3 RGBToHSL(vec3 color) {
    float maxComponent = max(max(color.r, color.g), color.b);
    float minComponent = min(min(color.r, color.g), color.b);
    float delta = maxComponent - minComponent;
    float lightness = (maxComponent + minComponent) / 2.0;
    if (delta == 0.0)
        return vec3(0.0, 0.0, lightness);
    // Channels outside [0, 1] can make the divisor 0: such a colour counts as grey.
    float divisor = lightness < 0.5 ? maxComponent + minComponent : 2.0 - maxComponent - minComponent;
    float saturation = divisor == 0.0 ? 0.0 : delta / divisor;
    vec3 deltas = ((vec3(maxComponent) - color) / 6.0 + delta / 2.0) / delta;
    float hue;
    if (color.r == maxComponent)
        hue = deltas.b - deltas.g;
    else if (color.g == maxComponent)
        hue = 1.0 / 3.0 + deltas.r - deltas.b;
    else
        hue = 2.0 / 3.0 + deltas.g - deltas.r;
    if (hue < 0.0)
        hue += 1.0;
    else if (hue > 1.0)
        hue -= 1.0;
    return vec3(hue, saturation, lightness);
}

float HueToRGB(float f1, float f2, float hue) {
    if (hue < 0.0)
        hue += 1.0;
    else if (hue > 1.0)
        hue -= 1.0;
    if (6.0 * hue < 1.0)
        return f1 + (f2 - f1) * 6.0 * hue;
    if (2.0 * hue < 1.0)
        return f2;
    if (3.0 * hue < 2.0)
        return f1 + (f2 - f1) * (2.0 / 3.0 - hue) * 6.0;
    return f1;
}

vec3 HSLToRGB(vec3 hsl) {
    if (hsl.y == 0.0)
        return vec3(hsl.z);
    float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : (hsl.z + hsl.y) - hsl.y * hsl.z;
    float f1 = 2.0 * hsl.z - f2;
    return vec3(HueToRGB(f1, f2, hsl.x + 1.0 / 3.0), HueToRGB(f1, f2, hsl.x), HueToRGB(f1, f2, hsl.x - 1.0 / 3.0));
}
