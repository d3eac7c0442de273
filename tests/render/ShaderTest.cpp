/*
 * Tests OpenGLShader on the headless context: the error text for missing library names and for
 * compile, include and link failures, the attribute slot of ciPosition, logging of unknown
 * uniforms, and the uniform staging that keeps only the last value set, sends it once, converts
 * values by the uniform's type and refuses matrices in other types. The buildError overloads turn
 * a build into its exception message or "built", and fragmentWith and plainVertex make small
 * programs that link with each other.
 */
#include "render/OpenGLShader.h"
#include "tests/render/RenderTestSupport.h"

#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace quenlark::lumatrope {
namespace {

using testing::GlTest;
using testing::LogCapture;

// Has no outputs, so it links with any fragment stage that reads no inputs.
const std::string plainVertex =
    "#version 150\nin vec4 ciPosition;\nvoid main() { gl_Position = ciPosition; }\n";

// fragmentWith("uniform float f;", "vec4(f)") gives "#version 150\nuniform float f;\nout vec4
// outColor;\nvoid main() { outColor = vec4(f); }\n".
std::string fragmentWith(const std::string& declarations, const std::string& colour) {
    return "#version 150\n" + declarations + "\nout vec4 outColor;\nvoid main() { outColor = " + colour +
           "; }\n";
}

// The shader is destroyed at the end of the try block; only runtime_error is caught.
std::string buildError(const ShaderSources& sources) {
    try {
        OpenGLShader shader(sources);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "built";
}

std::string buildError(const ShaderLibraryNames& names) {
    try {
        OpenGLShader shader(names);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "built";
}

using ShaderBuild = GlTest;

// The vertex name is checked first: when both are missing, only the vertex one is named.
TEST_F(ShaderBuild, MissingLibraryNamesThrowTheVertexFirst) {
    EXPECT_EQ(buildError(ShaderLibraryNames{"pass.vert", "nope.frag"}),
              "Error finding fragment shader nope.frag");
    EXPECT_EQ(buildError(ShaderLibraryNames{"nope.vert", "pass.frag"}),
              "Error finding vertex shader nope.vert");
    EXPECT_EQ(buildError(ShaderLibraryNames{"nope.vert", "nope.frag"}),
              "Error finding vertex shader nope.vert");
    EXPECT_EQ(buildError(ShaderLibraryNames{"pass.vert", "pass.frag"}), "built");
}

TEST_F(ShaderBuild, FailuresNameTheirStage) {
    // The fragment text "x" is invalid too, yet the message must start with the vertex stage and
    // carry more than the prefix.
    std::string vertexError = buildError(ShaderSources{"#version 150\nvoid main() { nonsense; }\n", "x"});
    EXPECT_EQ(vertexError.rfind("Vertex shader:\n", 0), 0u) << vertexError;
    EXPECT_GT(vertexError.size(), std::string("Vertex shader:\n").size());

    std::string fragmentError = buildError(ShaderSources{plainVertex, fragmentWith("", "nonsense")});
    EXPECT_EQ(fragmentError.rfind("Fragment shader:\n", 0), 0u) << fragmentError;

    // This text has no version line; the failure comes from include expansion, before compiling,
    // and carries no stage prefix.
    std::string includeError = buildError(ShaderSources{plainVertex, "#include \"nope.glsl\"\n"});
    EXPECT_EQ(includeError, "Failed to find source in provided includes map for include: nope.glsl");
}

// vec3 out against vec4 in under one name: each stage compiles alone, so only linking fails, and
// its log is passed on without a stage prefix.
TEST_F(ShaderBuild, LinkFailureIsTheLogAlone) {
    std::string vertex =
        "#version 150\nout vec3 shared;\nvoid main() { shared = vec3(1.0); gl_Position = vec4(0.0); }\n";
    std::string error = buildError(ShaderSources{vertex, fragmentWith("in vec4 shared;", "shared")});
    EXPECT_NE(error, "built");
    EXPECT_FALSE(error.starts_with("Vertex shader:") || error.starts_with("Fragment shader:")) << error;
}

TEST_F(ShaderBuild, LibraryIncludesExpandBeforeCompiling) {
    OpenGLShader shader(ShaderSources{plainVertex, fragmentWith("#include \"hsl.glsl\"\nuniform vec3 colour;",
                                                                "vec4(HSLToRGB(colour), 1.0)")});
    EXPECT_NE(shader.getProgram(), 0u);
}

TEST_F(ShaderBuild, CiPositionIsAttributeZero) {
    OpenGLShader shader(ShaderLibraryNames{"pass.vert", "pass.frag"});
    EXPECT_EQ(glGetAttribLocation(shader.getProgram(), "ciPosition"), 0);
}

// The uniform is never read by main, so it is not active in the program. The capture starts after
// building, so only getUniform's logging is counted: two lookups log one line, and the missing
// uniform is not stored.
TEST_F(ShaderBuild, UnusedUniformIsMissingAndLoggedOnce) {
    OpenGLShader shader(ShaderSources{plainVertex, fragmentWith("uniform float unused;", "vec4(1.0)")});
    LogCapture log;
    EXPECT_EQ(shader.getUniform(foundation::Symbol("unused")), nullptr);
    EXPECT_EQ(shader.getUniform(foundation::Symbol("unused")), nullptr);
    EXPECT_EQ(log.count("Can't find uniform unused"), 1) << log.text();
    EXPECT_TRUE(shader.getUniforms().empty());
}

// A program using one uniform of each staged type, so that all are active.
class UniformValues : public GlTest {
  protected:
    // Every uniform takes part in the colour, so none is dropped as inactive; the program is made
    // current so the direct glUniform call in a test reaches it.
    void SetUp() override {
        GlTest::SetUp();
        shader = std::make_unique<OpenGLShader>(ShaderSources{
            plainVertex,
            fragmentWith("uniform vec4 v4; uniform float f; uniform int i; uniform bool b;"
                         "uniform ivec2 iv2; uniform mat4 m4;",
                         "v4 + vec4(f + float(i) + (b ? 1.0 : 0.0)) + vec4(iv2, 0, 0) + m4[0]")});
        glUseProgram(shader->getProgram());
    }

    std::shared_ptr<OpenGLUniform> uniform(const char* name) {
        return shader->findUniform(foundation::Symbol(name));
    }

    // Starts at -1, so any component GL does not write stays visible.
    glm::vec4 floatsOf(const char* name) {
        glm::vec4 value(-1.0f);
        glGetUniformfv(shader->getProgram(), uniform(name)->getLocation(), glm::value_ptr(value));
        return value;
    }

    glm::ivec2 intsOf(const char* name) {
        glm::ivec2 value(-1);
        glGetUniformiv(shader->getProgram(), uniform(name)->getLocation(), glm::value_ptr(value));
        return value;
    }

    std::unique_ptr<OpenGLShader> shader;
};

TEST_F(UniformValues, OnlyTheLastValueIsSentAndOnlyOnce) {
    uniform("f")->set(0.25f);
    uniform("f")->set(0.75f);
    EXPECT_TRUE(uniform("f")->isDirty());
    shader->uploadUniforms();
    EXPECT_FALSE(uniform("f")->isDirty());
    EXPECT_EQ(floatsOf("f").x, 0.75f);

    glUniform1f(uniform("f")->getLocation(), 9.0f);
    uniform("f")->set(0.75f);
    EXPECT_FALSE(uniform("f")->isDirty());
    shader->uploadUniforms();
    EXPECT_EQ(floatsOf("f").x, 9.0f) << "an unchanged value was sent again";

    uniform("f")->set(0.5f);
    shader->uploadUniforms();
    EXPECT_EQ(floatsOf("f").x, 0.5f);
}

// The declared initializer is 2.0, so if the first upload of 0.0 were skipped, 2.0 would be read
// back.
TEST_F(ShaderBuild, FirstValueIsSentEvenWhenItEqualsTheStagingStart) {
    OpenGLShader shader(
        ShaderSources{plainVertex, fragmentWith("uniform float start = 2.0;", "vec4(start)")});
    glUseProgram(shader.getProgram());
    auto start = shader.findUniform(foundation::Symbol("start"));
    ASSERT_NE(start, nullptr);
    start->set(0.0f);
    shader.uploadUniforms();
    float value = -1.0f;
    glGetUniformfv(shader.getProgram(), start->getLocation(), &value);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(UniformValues, OtherTypesConvertByTheUniformsType) {
    uniform("v4")->set(2.5f);
    uniform("f")->set(3);
    uniform("i")->set(2.7f);
    uniform("b")->set(glm::vec2(0.5f, 0.0f));
    uniform("iv2")->set(glm::vec3(1.9f, -2.9f, 7.0f));
    shader->uploadUniforms();
    EXPECT_EQ(floatsOf("v4"), glm::vec4(2.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(floatsOf("f").x, 3.0f);
    EXPECT_EQ(intsOf("i").x, 2);
    EXPECT_EQ(intsOf("b").x, 1);
    EXPECT_EQ(intsOf("iv2"), glm::ivec2(1, -2));
}

// copyFrom converts by the receiving type: f's 0.5 into v4 gives (0.5, 0, 0, 0), and i's true into
// f gives 1.0. Then a mat4 into f twice and a float into m4 are refused, neither becomes dirty,
// and only one line per uniform is logged.
TEST_F(UniformValues, CopyFromConvertsAndMatricesStayMatrices) {
    uniform("f")->set(0.5f);
    uniform("v4")->copyFrom(*uniform("f"));
    uniform("i")->set(true);
    uniform("f")->copyFrom(*uniform("i"));
    shader->uploadUniforms();
    EXPECT_EQ(floatsOf("v4"), glm::vec4(0.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(floatsOf("f").x, 1.0f);

    LogCapture log;
    uniform("f")->set(glm::mat4(4.0f));
    uniform("f")->set(glm::mat4(4.0f));
    uniform("m4")->set(4.0f);
    EXPECT_FALSE(uniform("f")->isDirty());
    EXPECT_FALSE(uniform("m4")->isDirty());
    std::string text = log.text();
    EXPECT_NE(text.find("mat4 value cannot be stored"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "one line per uniform";
}

// Byte sizes: bool and sampler2D take 4, ivec3 12, mat2 16, mat3 36 and mat4 64, while
// GL_BOOL_VEC2 and GL_SAMPLER_3D give 1.
TEST(UniformStaging, SizesFollowTheGlType) {
    EXPECT_EQ(uniformStagingSize(GL_BOOL), 4u);
    EXPECT_EQ(uniformStagingSize(GL_SAMPLER_2D), 4u);
    EXPECT_EQ(uniformStagingSize(GL_INT_VEC3), 12u);
    EXPECT_EQ(uniformStagingSize(GL_FLOAT_MAT2), 16u);
    EXPECT_EQ(uniformStagingSize(GL_FLOAT_MAT3), 36u);
    EXPECT_EQ(uniformStagingSize(GL_FLOAT_MAT4), 64u);
    EXPECT_EQ(uniformStagingSize(GL_BOOL_VEC2), 1u);
    EXPECT_EQ(uniformStagingSize(GL_SAMPLER_3D), 1u);
}

} // namespace
} // namespace quenlark::lumatrope
