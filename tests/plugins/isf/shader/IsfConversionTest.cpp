/*
 * Checks the text work of ISF conversion without a GL context. rewriteIsfImageMacros turns the
 * IMG_ macros into sampler calls and uniform names, and findIsfCall finds a macro call with
 * balanced parentheses. The prelude templates are pinned to exact lengths, detectVersion tells old
 * names from new, and convertToGlsl fills the template markers with declarations for inputs, pass
 * targets and imported images. The expectations are exact strings, so they fix every space and
 * line feed the rewriting produces.
 */
#include "plugins/isf/shader/IsfImageMacros.h"
#include "plugins/isf/shader/IsfPreludes.h"
#include "plugins/isf/shader/IsfShader.h"

#include <gtest/gtest.h>

#include <string>

// The cases pin down exact behaviour. A line feed after the comma is kept, but one right after the
// opening parenthesis leaves the call unchanged, and so does a call that never closes. IMG_SIZE
// keeps a leading space in the name but drops trailing white space. Whatever sits before the first
// comma or closing parenthesis becomes the name, even ")x". outColor is renamed everywhere.
TEST(IsfImageMacros, RewritesEachMacro) {
    const struct {
        const char* code;
        const char* glsl;
    } cases[] = {
        {"IMG_THIS_PIXEL(inputImage)", "texture(inputImage, _inputImage_texCoord)"},
        {"IMG_THIS_NORM_PIXEL(inputImage)", "texture(inputImage, _inputImage_normTexCoord)"},
        {"IMG_PIXEL(inputImage, gl_FragCoord.xy)",
         "VVSAMPLER_2DBYPIXEL(inputImage, _inputImage_imgRect, _inputImage_imgSize, _inputImage_flip,  "
         "gl_FragCoord.xy)"},
        {"IMG_NORM_PIXEL(inputImage, vec2(u, v))", "VVSAMPLER_2DBYNORM(inputImage, _inputImage_imgRect, "
                                                   "_inputImage_imgSize, _inputImage_flip,  vec2(u, v))"},
        {"a = IMG_PIXEL(a, p) + IMG_PIXEL(b, q);",
         "a = VVSAMPLER_2DBYPIXEL(a, _a_imgRect, _a_imgSize, _a_flip,  p) + "
         "VVSAMPLER_2DBYPIXEL(b, _b_imgRect, _b_imgSize, _b_flip,  q);"},
        {"IMG_PIXEL(img,\n p)", "VVSAMPLER_2DBYPIXEL(img, _img_imgRect, _img_imgSize, _img_flip, \n p)"},
        {"IMG_PIXEL(\nimg, p)", "IMG_PIXEL(\nimg, p)"},
        {"IMG_PIXEL(img, p", "IMG_PIXEL(img, p"},
        {"IMG_SIZE(inputImage)", "_inputImage_imgSize"},
        {"IMG_SIZE( inputImage )", "_ inputImage_imgSize"},
        {"IMG_SIZE (img\n)", "_img_imgSize"},
        {"IMG_THIS_PIXEL()x)", "texture()x, _)x_texCoord)"},
        {"IMG_THIS_PIXEL(a\n)", "IMG_THIS_PIXEL(a\n)"},
        {"out vec4 outColor; outColor = c;", "out vec4 local_outColor_vs; local_outColor_vs = c;"},
    };
    // Each failure reports the input code beside the expected text.
    for (const auto& c : cases)
        EXPECT_EQ(rewriteIsfImageMacros(c.code), c.glsl) << c.code;
}

// The position is where the macro name starts (2 here), and the text runs to the parenthesis that
// closes the outer call, counting the nested f(g(1)). An unclosed call, a closing parenthesis
// first, or a start offset past the name gives no result.
TEST(IsfImageMacros, FindsBalancedCalls) {
    const auto call = findIsfCall("x IMG_PIXEL(a, f(g(1))) + 2)", "IMG_PIXEL", 0);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->position, 2u);
    EXPECT_EQ(call->text, "IMG_PIXEL(a, f(g(1)))");
    EXPECT_FALSE(findIsfCall("IMG_PIXEL(a, (b)", "IMG_PIXEL", 0).has_value());
    EXPECT_FALSE(findIsfCall("IMG_PIXEL) (", "IMG_PIXEL", 0).has_value());
    EXPECT_FALSE(findIsfCall("IMG_PIXEL(a)", "IMG_PIXEL", 1).has_value());
}

// 60,000 macro calls are followed by a million unclosed parentheses. The test checks that every
// macro was rewritten; it sets no time limit itself.
TEST(IsfImageMacros, HostileTextEndsQuickly) {
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "IMG_PIXEL(a, p) IMG_SIZE(a) IMG_THIS_PIXEL(a)\n";
    const std::string rewritten = rewriteIsfImageMacros(many + std::string(1'000'000, '('));
    EXPECT_EQ(rewritten.find("IMG_"), std::string::npos);
}

// The first 87 characters of the image vertex code are its first line with the name put in.
TEST(IsfPreludes, TemplatesHaveTheirExactLengths) {
    EXPECT_EQ(isfDefaultVertexShader.size(), 40u);
    EXPECT_EQ(isfImageVertexCode("INPUTNAME").size(), 419u);
    EXPECT_EQ(isfImageVertexCode("img").substr(0, 87),
              "\n  _img_texCoord = (isf_fragCoord / _img_imgSize) * _img_imgRect.zw + _img_imgRect.xy;\n");
    EXPECT_EQ(isfImageDeclarations("n"),
              "uniform vec4 _n_imgRect;\nuniform vec2 _n_imgSize;\nuniform bool _n_flip;\n"
              "varying vec2 _n_normTexCoord;\nvarying vec2 _n_texCoord;\n\n");
}

// A program is version 1 if either shader uses an older vv_ name or PERSISTENT_BUFFERS, and
// version 2 otherwise.
TEST(IsfConversion, VersionFollowsTheOlderNames) {
    EXPECT_EQ(IsfShader::detectVersion("gl_FragColor = vec4(1);", isfDefaultVertexShader), 2);
    EXPECT_EQ(IsfShader::detectVersion("PERSISTENT_BUFFERS", ""), 1);
    EXPECT_EQ(IsfShader::detectVersion("vv_FragNormCoord", ""), 1);
    EXPECT_EQ(IsfShader::detectVersion("", "vv_vertShaderInit();"), 1);
    EXPECT_EQ(IsfShader::detectVersion("", "x = vv_FragNormCoord;"), 1);
}

TEST(IsfConversion, FillsThePreludesInOrder) {
    const std::string fragment =
        "/*{\"INPUTS\": []}*/\nvoid main() { gl_FragColor = texture2D(t, vv_FragNormCoord); }";
    const IsfMetaData noInputs("{\"INPUTS\": []}", 1);
    const auto [vertex, converted] = IsfShader::convertToGlsl(isfDefaultVertexShader, fragment, noInputs);

    // Declarations of nothing: a single line feed at each marker.
    EXPECT_NE(converted.find("out vec4 outColor;\n\n\n\nvec4 VVSAMPLER_2DBYPIXEL"), std::string::npos);
    EXPECT_NE(converted.find("\n#line 0\n/*{\"INPUTS\": []}*/\nvoid main() { outColor = texture"),
              std::string::npos)
        << converted;
    // The converted fragment always ends with a line feed here.
    EXPECT_EQ(converted.back(), '\n');
    // No template marker may survive in either shader.
    for (const char* marker : {"[[uniforms]]", "[[main]]", "[[functions]]"}) {
        EXPECT_EQ(vertex.find(marker), std::string::npos) << marker;
        EXPECT_EQ(converted.find(marker), std::string::npos) << marker;
    }
    EXPECT_NE(vertex.find("// Pixel Space\n\n\n\n\n#line 0\nvoid main() {\n  isf_vertShaderInit();\n}\n\n"
                          "void isf_vertShaderInit(void)  {\n"),
              std::string::npos)
        << vertex;
    EXPECT_NE(vertex.find("floor(isf_FragNormCoord * RENDERSIZE);\n\t\n\n}\n"), std::string::npos) << vertex;
}

// Image inputs, pass TARGETs and IMPORTED images are all declared as sampler2D, and each of them
// gets a texture coordinate line in the vertex shader. The fragment text "case" comes out as
// "caseVar".
TEST(IsfConversion, DeclaresInputsTargetsAndImports) {
    const IsfMetaData metaData(R"j({"INPUTS": [{"NAME": "showcase", "TYPE": "float"},
                                               {"NAME": "inputImage", "TYPE": "image"}],
                                    "PASSES": [{"TARGET": "buf"}, {}], "IMPORTED": {"logo": {"PATH": "l.png"}}})j",
                               2);
    const auto [vertex, fragment] = IsfShader::convertToGlsl(isfDefaultVertexShader, "/**/case", metaData);
    EXPECT_NE(
        fragment.find(
            "uniform float showcase;\nuniform sampler2D inputImage;\nuniform vec4 _inputImage_imgRect;"),
        std::string::npos);
    EXPECT_NE(fragment.find("in vec2 _inputImage_texCoord;\n\n\nuniform sampler2D buf;\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("uniform sampler2D logo;\n"), std::string::npos);
    EXPECT_NE(fragment.find("#line 0\n/**/caseVar\n"), std::string::npos);
    EXPECT_NE(vertex.find("out vec2 _logo_texCoord;"), std::string::npos);
    for (const char* name : {"inputImage", "buf", "logo"})
        EXPECT_NE(vertex.find(std::string("  _") + name + "_texCoord = (isf_fragCoord"), std::string::npos)
            << name;
}
