#!/usr/bin/env python3
"""Writes the 58 blend-mode fragment stages into shaders/ from one template.

Each of the 29 modes has a plain stage, "blendMode<Stem>.frag", and an Oklab twin,
"blendMode<Stem>Oklab.frag", whose colour mixes run in Oklab space. The stages are data
of the program (compiled in byte for byte, CR LF line ends), so they are committed; run
this script after changing a formula here and commit what it writes.

    python3 scripts/generate-blend-shaders.py
"""
import pathlib

root = pathlib.Path(__file__).resolve().parent.parent

# How the result's colour and alpha come from base (the destination), blend (the source)
# and amount (the weight). MIX stands for the colour mix: mix() or, in the twins, oklabMix().
COMPOSITE_BODIES = {
    'AddPlus': '''\
    float total = base.a + blend.a * amount;
    float ratio = total == 0.0 ? 0.5 : blend.a * amount / total;
    outColor = vec4(MIX(base.rgb, blend.rgb, ratio) * max(total, 1.0), min(total, 1.0));''',
    'Alpha': '''\
    float blendAlpha = amount * blend.a;
    float total = blendAlpha + (1.0 - blendAlpha) * base.a;
    float ratio = total == 0.0 ? 0.5 : blendAlpha / total;
    outColor = vec4(MIX(base.rgb, blend.rgb, ratio), clamp(total, 0.0, 1.0));''',
    'MixPlus': '''\
    float baseAlpha = base.a * (1.0 - amount);
    float blendAlpha = blend.a * amount;
    float total = baseAlpha + blendAlpha;
    float ratio = total == 0.0 ? 0.5 : blendAlpha / total;
    outColor = vec4(MIX(base.rgb, blend.rgb, ratio), clamp(total, 0.0, 1.0));''',
    'Mask': '''\
    float intensity = dot(blend.rgb, vec3(0.299, 0.587, 0.114));
    outColor = vec4(MIX(base.rgb, base.rgb * intensity, amount), base.a);''',
    'MaskAlpha': '''\
    float intensity = dot(blend.rgb, vec3(0.299, 0.587, 0.114));
    outColor = vec4(MIX(base.rgb, base.rgb * intensity, amount * blend.a), base.a);''',
}

# The per-channel colour f of the separable modes, from base and blend.
CHANNEL_FUNCTIONS = {
    'colorDodge': 'return blend == 1.0 ? 1.0 : min(base / (1.0 - blend), 1.0);',
    'colorBurn': 'return blend == 0.0 ? 0.0 : max(1.0 - (1.0 - base) / blend, 0.0);',
    # 0 / 0 gives 0; a positive base over 0 gives 1, a negative one 0, as the clamp of
    # the signed infinity would.
    'divide': 'return blend == 0.0 ? (base > 0.0 ? 1.0 : 0.0) : clamp(base / blend, 0.0, 1.0);',
    'overlay': 'return base > 0.5 ? 1.0 - 2.0 * (1.0 - base) * (1.0 - blend) : 2.0 * base * blend;',
    'softLight': ('return base > 0.5 ? sqrt(base) * (2.0 * blend - 1.0) + 2.0 * base * (1.0 - blend)\n'
                  '                      : 2.0 * base * blend + base * base * (1.0 - 2.0 * blend);'),
    'hardLight': 'return blend > 0.5 ? 1.0 - 2.0 * (1.0 - blend) * (1.0 - base) : 2.0 * blend * base;',
    'vividLight': ('return blend < 0.5 ? colorBurn(base, 2.0 * blend) : colorDodge(base, 2.0 * (blend - 0.5));'),
    'linearLight': ('return blend < 0.5 ? max(base + 2.0 * blend - 1.0, 0.0)\n'
                    '                       : min(base + 2.0 * (blend - 0.5), 1.0);'),
    'pinLight': 'return blend < 0.5 ? min(2.0 * blend, base) : max(2.0 * (blend - 0.5), base);',
    'hardMix': 'return vividLight(base, blend) < 0.5 ? 0.0 : 1.0;',
}

# Channel functions a mode's channel function calls, in the order they must be declared.
CHANNEL_DEPENDENCIES = {
    'vividLight': ['colorBurn', 'colorDodge'],
    'hardMix': ['colorBurn', 'colorDodge', 'vividLight'],
}

# The colour f of the other modes as one vector expression of base and blend.
VECTOR_EXPRESSIONS = {
    'Multiply': 'base * blend',
    'Difference': 'abs(base - blend)',
    'Subtract': 'max(base - blend, 0.0)',
    'Average': '(base + blend) / 2.0',
    'Exclusion': 'base + blend - 2.0 * base * blend',
    'Darken': 'min(blend, base)',
    'LinearBurn': 'max(base + blend - 1.0, 0.0)',
    'Lighten': 'max(blend, base)',
    'Screen': '1.0 - (1.0 - base) * (1.0 - blend)',
    'LinearDodge': 'min(base + blend, 1.0)',
}

# The HSL modes: which of hue, saturation and lightness come from the blend.
HSL_PICKS = {
    'Hue': 'vec3(source.x, target.y, target.z)',
    'Saturation': 'vec3(target.x, source.y, target.z)',
    'Color': 'vec3(source.x, source.y, target.z)',
    'Luminosity': 'vec3(target.x, target.y, source.z)',
}

# (parameter text, file stem, channel function) in the order of the mode numbers.
MODES = [
    ('Additive', 'AddPlus', None),
    ('Alpha', 'Alpha', None),
    ('Crossfade', 'MixPlus', None),
    ('Mask', 'Mask', None),
    ('Mask Alpha', 'MaskAlpha', None),
    ('Color Dodge', 'ColorDodge', 'colorDodge'),
    ('Color Burn', 'ColorBurn', 'colorBurn'),
    ('Multiply', 'Multiply', None),
    ('Difference', 'Difference', None),
    ('Subtract', 'Subtract', None),
    ('Average', 'Average', None),
    ('Divide', 'Divide', 'divide'),
    ('Exclusion', 'Exclusion', None),
    ('Hue', 'Hue', None),
    ('Saturation', 'Saturation', None),
    ('Color', 'Color', None),
    ('Luminosity', 'Luminosity', None),
    ('Darken', 'Darken', None),
    ('Linear Burn', 'LinearBurn', None),
    ('Lighten', 'Lighten', None),
    ('Screen', 'Screen', None),
    ('Linear Dodge', 'LinearDodge', None),
    ('Overlay', 'Overlay', 'overlay'),
    ('Soft Light', 'SoftLight', 'softLight'),
    ('Hard Light', 'HardLight', 'hardLight'),
    ('Vivid Light', 'VividLight', 'vividLight'),
    ('Linear Light', 'LinearLight', 'linearLight'),
    ('Pin Light', 'PinLight', 'pinLight'),
    ('Hard Mix', 'HardMix', 'hardMix'),
]

OKLAB_MIX = '''\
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
'''

# The separable and HSL modes draw f over the base by amount times the blend's alpha.
SEPARABLE_BODY = '''\
    vec3 result = blendColor(base.rgb, blend.rgb);
    outColor = vec4(MIX(base.rgb, result, amount * blend.a), base.a);'''


def channel_functions(name):
    lines = []
    for function in CHANNEL_DEPENDENCIES.get(name, []) + [name]:
        lines.append(f'float {function}(float base, float blend) {{\n    {CHANNEL_FUNCTIONS[function]}\n}}\n')
    lines.append('vec3 blendColor(vec3 base, vec3 blend) {\n'
                 f'    return vec3({name}(base.r, blend.r), {name}(base.g, blend.g), {name}(base.b, blend.b));\n'
                 '}\n')
    return '\n'.join(lines)


def helpers(stem, channel):
    if channel:
        return channel_functions(channel)
    if stem in VECTOR_EXPRESSIONS:
        return f'vec3 blendColor(vec3 base, vec3 blend) {{\n    return {VECTOR_EXPRESSIONS[stem]};\n}}\n'
    if stem in HSL_PICKS:
        return ('vec3 blendColor(vec3 base, vec3 blend) {\n'
                '    vec3 target = RGBToHSL(base);\n'
                '    vec3 source = RGBToHSL(blend);\n'
                f'    return HSLToRGB({HSL_PICKS[stem]});\n'
                '}\n')
    return ''


def stage(text, stem, channel, oklab):
    parts = ['#version 150\n']
    if stem in HSL_PICKS:
        parts.append('#extension GL_GOOGLE_include_directive : enable\n#include "hsl.glsl"\n')
    title = f'"{text}_Oklab": "{text}" with its colours mixed in Oklab space' if oklab else f'"{text}"'
    parts.append(f'\n// The blend mode {title}.\n'
                 '// Written by scripts/generate-blend-shaders.py: change the script, not this file.\n\n'
                 'uniform sampler2D baseTex;\nuniform sampler2D blendTex;\nuniform float amount;\n\n'
                 'in vec2 texCoord0;\n\nout vec4 outColor;\n\n')
    if oklab:
        parts.append(OKLAB_MIX + '\n')
    helper = helpers(stem, channel)
    if helper:
        parts.append(helper + '\n')
    body = COMPOSITE_BODIES.get(stem, SEPARABLE_BODY).replace('MIX', 'oklabMix' if oklab else 'mix')
    parts.append('void main() {\n'
                 '    vec4 base = texture(baseTex, texCoord0);\n'
                 '    vec4 blend = texture(blendTex, texCoord0);\n'
                 f'{body}\n'
                 '}\n')
    return ''.join(parts).replace('\n', '\r\n')


def main():
    for text, stem, channel in MODES:
        for oklab in (False, True):
            name = f'blendMode{stem}{"Oklab" if oklab else ""}.frag'
            (root / 'shaders' / name).write_bytes(stage(text, stem, channel, oklab).encode())


if __name__ == '__main__':
    main()
