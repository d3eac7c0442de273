/*
 * Compiles converted ISF shaders on a GL test fixture and checks what compiles, what fails, and
 * that an input reaches its uniform. compileError builds an IsfShader and returns the exception
 * text, or empty when construction succeeds, so both kinds of test compare plain strings. The last
 * test draws the compiled shader into a 4×4 target and reads back one pixel.
 */
#include "plugins/isf/shader/IsfShader.h"
#include "render/ShaderProcessor.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using quenlark::lumatrope::ShaderProcessor;
namespace gl = quenlark::lumatrope::testing;

namespace {

// Declares one float input, "showcase", with a DEFAULT of 0.25.
const std::string header = R"j(/*{
    "INPUTS": [ {"NAME": "showcase", "TYPE": "float", "DEFAULT": 0.25} ]
}*/
)j";

std::string compileError(const std::optional<std::string>& vertex, const std::string& fragment) {
    try {
        IsfShader shader(vertex, fragment);
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

using IsfShaderCompile = gl::GlTest;

// The cases cover a plain input, a local variable named "case", vv_ names in a custom vertex
// shader, and the image macros on a pass target together with the built-in uniforms.
TEST_F(IsfShaderCompile, CompilesWhatTheConversionSupports) {
    const struct {
        std::optional<std::string> vertex;
        std::string fragment;
    } cases[] = {
        {std::nullopt, header + "void main() { gl_FragColor = vec4(showcase); }"},
        {std::nullopt,
         header + "varying vec2 uv;\nvoid main() { float case = 1.0; gl_FragColor = vec4(case); }"},
        {"varying vec2 uv;\nvoid main() { vv_vertShaderInit(); uv = vv_FragNormCoord; }",
         header + "varying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, vv_FragNormCoord); }"},
        {std::nullopt,
         R"j(/*{"INPUTS": [{"NAME": "inputImage", "TYPE": "image"}], "PASSES": [{"TARGET": "halfSize"}, {}]}*/
void main() {
    vec4 a = IMG_THIS_PIXEL(inputImage) + IMG_THIS_NORM_PIXEL(halfSize);
    vec4 b = IMG_PIXEL(inputImage, gl_FragCoord.xy) + IMG_NORM_PIXEL(halfSize, vec2(0.5, 0.5));
    gl_FragColor = a + b + vec4(IMG_SIZE(halfSize), TIME + TIMEDELTA + float(FRAMEINDEX + PASSINDEX), DATE.x + BEAT);
})j"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileError(c.vertex, c.fragment), "") << c.fragment;
}

// Only the start of each error is compared. The cases are no metadata, VALUES without LABELS, a
// switch with a case label, IMG_SIZE on a float input, and a #version line put before the header.
TEST_F(IsfShaderCompile, FailuresKeepTheirTexts) {
    const struct {
        std::string fragment;
        std::string errorStart;
    } cases[] = {
        {"void main() {}", "No MetaData present in ISF fragment shader"},
        {"/*{\"INPUTS\": [{\"TYPE\": \"long\", \"NAME\": \"m\", \"VALUES\": [1]}]}*/",
         "Error parsing metadata: ISF metadata LABELS doesn't match VALUES"},
        {header + "void main() { switch (1) { case 1: break; } gl_FragColor = vec4(0); }",
         "Fragment shader:\n"},
        {header + "void main() { gl_FragColor = vec4(IMG_SIZE( showcase ), 0, 0); }", "Fragment shader:\n"},
        {"#version 330\n" + header + "void main() { gl_FragColor = vec4(0); }", "Fragment shader:\n"},
    };
    // The streamed message, including the second compileError call, is only evaluated when the
    // expectation fails.
    for (const auto& c : cases)
        EXPECT_EQ(compileError(std::nullopt, c.fragment).rfind(c.errorStart, 0), 0u)
            << c.fragment << "\n"
            << compileError(std::nullopt, c.fragment);
}

// Setting showcase to 1.0 replaces the DEFAULT of 0.25, so pixel (1, 1) should be near full red
// and full alpha.
TEST_F(IsfShaderCompile, AnInputNamedShowcaseReachesItsUniform) {
    const IsfShader shader(std::nullopt,
                           header + "void main() { gl_FragColor = vec4(showcase, 0.0, 0.0, 1.0); }");
    EXPECT_EQ(shader.getMetaData()->inputs.size(), 1u);
    ShaderProcessor processor(shader.createShader());
    processor.setUniform("showcase"_sym, 1.0f);
    const auto target = gl::makeFbo({4, 4});
    processor.draw(target);
    EXPECT_TRUE(gl::nearColor(gl::pixelAt(target, 1, 1), {255, 0, 0, 255}));
}
