/*
 * Checks that parameters bound to a VideoPluginShaderProcessor reach the uniforms of its shader
 * program. ParamBindings draws the pass into a small framebuffer, which makes its program current,
 * and then reads the uniform back through GL queries. The tests cover the uniform named after the
 * parameter, later value changes, optional transforms, conversion to the bound type, and bindings
 * that must stop when their pass is destroyed.
 */
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::testing::makeFbo;

// Reads what the program of the pass holds, after a draw has sent the staged values.
class ParamBindings : public quenlark::lumatrope::testing::GlTest {
  protected:
    // Builds a standalone parameter with the given name and values, which the tests can change
    // later to drive updates.
    static std::shared_ptr<DeviceParam> param(const char* name, std::vector<DeviceParamValue> values) {
        auto parameter = std::make_shared<DeviceParam>(quenlark::foundation::Symbol(name));
        parameter->setValues(std::move(values), TransportState());
        return parameter;
    }

    // The pass's program, in use after a draw, and the uniform's location in it.
    std::pair<GLuint, GLint> drawAndFind(VideoPluginShaderProcessor& pass, const char* uniform) {
        // The draw both makes the pass's program current and sends any staged values, so the
        // uniform can only be read back after it.
        pass.getProcessor().draw(makeFbo({4, 4}));
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        const auto id = static_cast<GLuint>(program);
        return {id, glGetUniformLocation(id, uniform)};
    }

    std::vector<float> floatsAfterDraw(VideoPluginShaderProcessor& pass, const char* uniform, int count) {
        const auto [program, location] = drawAndFind(pass, uniform);
        // Four slots cover any uniform up to a vec4, and -1 marks slots GL did not write. The
        // vector is then cut to the count the caller expects.
        std::vector<float> values(4, -1.0f);
        glGetUniformfv(program, location, values.data());
        values.resize(static_cast<std::size_t>(count));
        return values;
    }

    int intAfterDraw(VideoPluginShaderProcessor& pass, const char* uniform) {
        const auto [program, location] = drawAndFind(pass, uniform);
        GLint value = -1;
        glGetUniformiv(program, location, &value);
        return value;
    }
};

// The first draw already shows the bound values. drawSize holds one value but is bound as a vec2,
// so its second component reads 0. New values set on the parameters show up at the next draw.
TEST_F(ParamBindings, WriteTheNamedUniformAtOnceAndOnEveryChange) {
    VideoPluginShaderProcessor pass("pass2.vert", "checkerboard.frag");
    const auto opacity = param("opacity", {0.25f});
    const auto drawSize = param("drawSize", {3.0f});
    pass.addParamWithUniform<float>(opacity);
    pass.addParamWithUniform<glm::vec2>(drawSize);
    EXPECT_EQ(floatsAfterDraw(pass, "uOpacity", 1), std::vector<float>{0.25f});
    EXPECT_EQ(floatsAfterDraw(pass, "uDrawSize", 2), (std::vector<float>{3.0f, 0.0f}));

    opacity->setValues({0.75f}, TransportState());
    drawSize->setValues({5, 7.5f}, TransportState());
    EXPECT_EQ(floatsAfterDraw(pass, "uOpacity", 1), std::vector<float>{0.75f});
    EXPECT_EQ(floatsAfterDraw(pass, "uDrawSize", 2), (std::vector<float>{5.0f, 7.5f}));
}

TEST_F(ParamBindings, ApplyTheTransformWhenOneIsGiven) {
    struct Case {
        VideoPluginShaderProcessor::Transform<float> transform;
        float written;
    };
    // With an empty transform the value 0.5 is written unchanged. The squaring transform writes
    // 0.25.
    const Case cases[] = {{{}, 0.5f}, {[](float value) { return value * value; }, 0.25f}};
    for (const auto& c : cases) {
        VideoPluginShaderProcessor pass("pass2.vert", "checkerboard.frag");
        // An explicit uniform name replaces the one derived from the parameter, so "amount" writes
        // to uOpacity.
        pass.addParamWithUniform<float>("uOpacity"_sym, param("amount", {0.5f}), c.transform);
        EXPECT_EQ(floatsAfterDraw(pass, "uOpacity", 1), std::vector<float>{c.written});
    }
}

TEST_F(ParamBindings, ConvertTheValueToTheBoundType) {
    VideoPluginShaderProcessor pass("pass2.vert", "rotateResize.frag");
    // As a bool 0.49 writes 0, and after the change to 0.5 it writes 1. As an int 2.9 truncates to
    // 2, and the symbol "three" reads as 0.
    const auto flip = param("flip", {0.49f});
    pass.addParamWithUniform<bool>(flip);
    pass.addParamWithUniform<int>(param("stretchMode", {2.9f}));
    pass.addParamWithUniform<int>("uQuarterTurns"_sym, param("turns", {"three"_sym}));
    EXPECT_EQ(intAfterDraw(pass, "uFlip"), 0);
    EXPECT_EQ(intAfterDraw(pass, "uStretchMode"), 2);
    EXPECT_EQ(intAfterDraw(pass, "uQuarterTurns"), 0);
    flip->setValues({0.5f}, TransportState());
    EXPECT_EQ(intAfterDraw(pass, "uFlip"), 1);
}

TEST_F(ParamBindings, EndWithTheirPass) {
    // The parameter outlives the pass on purpose: the pass is bound to it twice and then destroyed
    // before its value changes.
    const auto opacity = param("opacity", {0.25f});
    {
        auto pass = std::make_unique<VideoPluginShaderProcessor>("pass2.vert", "checkerboard.frag");
        pass->addParamWithUniform<float>(opacity);
        pass->addParamWithUniform<float>("uDrawSize"_sym, opacity);
    }
    // A listener left behind would write through the destroyed pass.
    opacity->setValues({0.5f}, TransportState());

    // A new pass bound to the same parameter still gets its later values.
    VideoPluginShaderProcessor next("pass2.vert", "checkerboard.frag");
    next.addParamWithUniform<float>(opacity);
    opacity->setValues({0.125f}, TransportState());
    EXPECT_EQ(floatsAfterDraw(next, "uOpacity", 1), std::vector<float>{0.125f});
}

} // namespace
