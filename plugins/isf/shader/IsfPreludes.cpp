/*
 * Templates and per-image snippets that IsfShader fills to turn an ISF file into GLSL 150 sources.
 * Placeholders are filled by plain text substitution. The image snippets are generated once per
 * image name, both for the declarations shared by the two stages and for the vertex statements
 * that compute coordinates.
 */
#include "plugins/isf/shader/IsfPreludes.h"

#include "plugins/isf/metadata/IsfText.h"

// Used when a shader has no .vs file. It calls isf_vertShaderInit, which the vertex prelude
// declares before the inserted code and defines after it.
const std::string isfDefaultVertexShader = "void main() {\n"
                                           "  isf_vertShaderInit();\n"
                                           "}\n";

// outColor is the single output. The file's own outColor is renamed before insertion, and
// gl_FragColor is then mapped onto this one. VVSAMPLER_2DBYPIXEL maps a pixel location into the
// image's rectangle: with size 100 by 50, rect (0,0,1,1) and loc (25,10) it samples (0.25, 0.2),
// or (0.25, 0.8) when flipped. VVSAMPLER_2DBYNORM first scales a 0..1 location by the size, so
// (0.5,0.5) becomes pixel (50,25).
const std::string isfFragmentPrelude =
    "#version 150\n"
    "#define LUMATROPE\n"
    "\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "\n"
    "uniform int PASSINDEX;\n"
    "uniform vec2 RENDERSIZE;\n"
    "in vec2 isf_FragNormCoord;\n"
    "in vec2 isf_FragCoord;\n"
    "uniform float TIME;\n"
    "uniform float TIMEDELTA;\n"
    "uniform int FRAMEINDEX;\n"
    "uniform vec4 DATE;\n"
    "uniform float BEAT;\n"
    "\n"
    "out vec4 outColor;\n"
    "\n"
    "[[uniforms]]\n"
    "vec4 VVSAMPLER_2DBYPIXEL(sampler2D sampler, vec4 samplerImgRect, vec2 samplerImgSize, bool samplerFlip, "
    "vec2 loc) {\n"
    "    return (samplerFlip)\n"
    "        ? texture(sampler, vec2(((loc.x / samplerImgSize.x * samplerImgRect.z) + samplerImgRect.x), "
    "(samplerImgRect.w - (loc.y / samplerImgSize.y * samplerImgRect.w) + samplerImgRect.y)))\n"
    "        : texture(sampler, vec2(((loc.x / samplerImgSize.x * samplerImgRect.z) + samplerImgRect.x), "
    "((loc.y / samplerImgSize.y * samplerImgRect.w) + samplerImgRect.y)));\n"
    "}\n"
    "vec4 VVSAMPLER_2DBYNORM(sampler2D sampler, vec4 samplerImgRect, vec2 samplerImgSize, bool samplerFlip, "
    "vec2 normLoc) {\n"
    "    vec4 returnMe = VVSAMPLER_2DBYPIXEL(sampler, samplerImgRect, samplerImgSize, samplerFlip, "
    "vec2(normLoc.x * samplerImgSize.x, normLoc.y * samplerImgSize.y));\n"
    "    return returnMe;\n"
    "}\n"
    "\n"
    "[[main]]\n";

// isf_fragCoord holds the pixel position: the floor of the normalised coordinate times RENDERSIZE.
// The per-image statements placed at [[functions]] read it inside isf_vertShaderInit.
const std::string isfVertexPrelude = "#version 150\n"
                                     "\n"
                                     "precision highp float;\n"
                                     "precision highp int;\n"
                                     "void isf_vertShaderInit();\n"
                                     "\n"
                                     "uniform mat4    ciModelViewProjection;\n"
                                     "in vec2         ciTexCoord0;\n"
                                     "in vec4         ciPosition;\n"
                                     "\n"
                                     "uniform int     PASSINDEX;\n"
                                     "uniform vec2    RENDERSIZE;\n"
                                     "out vec2    isf_FragNormCoord; // 0..1\n"
                                     "out vec2    isf_fragCoord; // Pixel Space\n"
                                     "\n"
                                     "[[uniforms]]\n"
                                     "\n"
                                     "[[main]]\n"
                                     "void isf_vertShaderInit(void)  {\n"
                                     "\tgl_Position = ciModelViewProjection * ciPosition;\n"
                                     "\n"
                                     "\tisf_FragNormCoord = ciTexCoord0;\n"
                                     "\tisf_fragCoord = floor(isf_FragNormCoord * RENDERSIZE);\n"
                                     "\t[[functions]]\n"
                                     "}\n";

// Written with "varying" because the same text goes into both stages, and the conversion turns it
// into "out" in the vertex and "in" in the fragment.
std::string isfImageDeclarations(const std::string& name) {
    return "uniform vec4 _" + name + "_imgRect;\n" + "uniform vec2 _" + name + "_imgSize;\n" +
           "uniform bool _" + name + "_flip;\n" + "varying vec2 _" + name + "_normTexCoord;\n" +
           "varying vec2 _" + name + "_texCoord;\n" + "\n";
}

std::string isfImageVertexCode(const std::string& name) {
    static const std::string imageVertexTemplate =
        "\n"
        "  _INPUTNAME_texCoord = (isf_fragCoord / _INPUTNAME_imgSize) * _INPUTNAME_imgRect.zw + "
        "_INPUTNAME_imgRect.xy;\n"
        "  _INPUTNAME_normTexCoord = isf_FragNormCoord * _INPUTNAME_imgRect.zw + _INPUTNAME_imgRect.xy;\n"
        "  if (_INPUTNAME_flip) {\n"
        "      _INPUTNAME_texCoord = vec2(_INPUTNAME_texCoord.x, 1. - _INPUTNAME_texCoord.y);\n"
        "      _INPUTNAME_normTexCoord = vec2(_INPUTNAME_normTexCoord.x, 1. - _INPUTNAME_normTexCoord.y);\n"
        "  }\n"
        "  ";
    // For the name "img", the first statement becomes "_img_texCoord = (isf_fragCoord /
    // _img_imgSize) * _img_imgRect.zw + _img_imgRect.xy". With flip set, a normalised y of 0.25
    // becomes 0.75.
    return replaceAll(imageVertexTemplate, "INPUTNAME", name);
}
