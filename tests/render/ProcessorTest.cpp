/*
 * Tests the GL drawing passes (blend, polygon, shader and blend-and-resize) by drawing into small
 * frame buffers filled with known colours and reading the pixels back. Blend modes run as a
 * parameterised suite of starting, texture and expected colours. Other tests cover flipping, empty
 * textures and targets, uniform listing and accumulating polygons. Console errors are captured by
 * ConsoleRecorder, which runs a message loop so that queued messages arrive before they are read.
 * The last group checks that passes built without a renderer each report one error and then leave
 * their targets untouched.
 */
#include "foundation/diagnostics/Console.h"
#include "render/BlendAndResizeProcessor.h"
#include "render/BlendProcessor.h"
#include "render/OpenGLBlendProcessorImpl.h"
#include "render/PolygonProcessor.h"
#include "render/Renderer.h"
#include "render/ShaderProcessor.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace quenlark::lumatrope {
namespace {

using foundation::Symbol;
using testing::makeFbo;
using testing::makeTexture;
using testing::nearColor;
using testing::pixelAt;
using testing::readPixels;
using testing::Rgba8;

using Processors = testing::GlTest;

using testing::nearest;

// Treats rect as two corners, (x, y) inclusive and (z, w) exclusive, so {1, 1, 3, 4} covers x 1–2
// and y 1–3.
bool insideRect(int x, int y, glm::ivec4 rect) {
    return x >= rect.x && y >= rect.y && x < rect.z && y < rect.w;
}

// One blend-mode case: the target's colour before, the texture's uniform colour, the opacity, and
// the colours expected inside and outside the drawn rectangle.
struct BlendCase {
    const char* description;
    BlendProcessorMode mode;
    Rgba8 before;
    Rgba8 texture;
    float opacity;
    Rgba8 inside;
    Rgba8 outside;
};

// Lets gtest name each parameter by its description in failure output.
std::ostream& operator<<(std::ostream& stream, const BlendCase& c) {
    return stream << c.description;
}

class Blend : public Processors, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blend, CombinesTheRectangleWithTheTarget) {
    const BlendCase& c = GetParam();
    // The rectangle is passed to the blend in the same corner form that insideRect reads.
    const glm::ivec4 rect{1, 1, 3, 4};
    auto target = makeFbo({4, 4}, c.before);
    BlendProcessor(c.mode).draw(target, makeTexture({2, 2}, c.texture), c.opacity, glm::vec4(rect));
    auto pixels = readPixels(target);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(
                nearColor(pixels[std::size_t(y * 4 + x)], insideRect(x, y, rect) ? c.inside : c.outside))
                << "at (" << x << ", " << y << ")";
    }
}

// Replace scales every channel by the opacity (255 × 0.5 = 127.5 gives alpha 128) and clears the
// outside; Add sums that half texture (100, 50, 25, 128) with the target, e.g. 220 + 25 = 245 and
// 100 + 128 = 228; the last Over case is premultiplied, so blue is 200 × (1 − 128/255) ≈ 100 and
// alpha 128 + 127 = 255.
INSTANTIATE_TEST_SUITE_P(Modes, Blend,
                         ::testing::Values(BlendCase{"replace clears and draws at half of every channel",
                                                     BlendProcessorMode::Replace,
                                                     {40, 80, 120, 200},
                                                     {200, 100, 50, 255},
                                                     0.5f,
                                                     {100, 50, 25, 128},
                                                     {0, 0, 0, 0}},
                                           BlendCase{"add sums, clamped",
                                                     BlendProcessorMode::Add,
                                                     {100, 100, 220, 100},
                                                     {200, 100, 50, 255},
                                                     0.5f,
                                                     {200, 150, 245, 228},
                                                     {100, 100, 220, 100}},
                                           BlendCase{"over with an opaque texture covers",
                                                     BlendProcessorMode::Over,
                                                     {40, 80, 120, 200},
                                                     {200, 100, 50, 255},
                                                     1.0f,
                                                     {200, 100, 50, 255},
                                                     {40, 80, 120, 200}},
                                           BlendCase{"over with a transparent texture leaves the target",
                                                     BlendProcessorMode::Over,
                                                     {40, 80, 120, 200},
                                                     {0, 0, 0, 0},
                                                     1.0f,
                                                     {40, 80, 120, 200},
                                                     {40, 80, 120, 200}},
                                           BlendCase{"over a premultiplied half",
                                                     BlendProcessorMode::Over,
                                                     {0, 0, 200, 255},
                                                     {100, 0, 0, 128},
                                                     1.0f,
                                                     {100, 0, 100, 255},
                                                     {0, 0, 200, 255}}));

// The whole 640×360 target gives the identity; the quarter at the origin sends clip corner (-1,
// -1) to itself and (1, 1) to the clip centre.
TEST(BlendRectMatrix, WholeTargetIsTheIdentityAndAQuarterMapsOntoIt) {
    EXPECT_EQ(blendRectMatrix({0, 0, 640, 360}, {640, 360}), glm::mat4(1.0f));
    glm::mat4 quarter = blendRectMatrix({0, 0, 320, 180}, {640, 360});
    EXPECT_EQ(quarter * glm::vec4(-1, -1, 0, 1), glm::vec4(-1, -1, 0, 1));
    EXPECT_EQ(quarter * glm::vec4(1, 1, 0, 1), glm::vec4(0, 0, 0, 1));
}

TEST_F(Processors, BlendDrawsAFlippedTextureUpright) {
    const Rgba8 top{255, 0, 0, 255}, bottom{0, 0, 255, 255};
    // Stored top row first, as toolkit images are.
    auto texture = makeTexture({1, 2}, {top, bottom}, {true, false, WrapMode::ClampToEdge, 0});
    // The 1×2 target's row 1 is its top, since GL counts rows from the bottom.
    auto target = makeFbo({1, 2});
    BlendProcessor(BlendProcessorMode::Replace).draw(target, texture, 1.0f, {0, 0, 1, 2});
    EXPECT_EQ(pixelAt(target, 0, 1), top);
    EXPECT_EQ(pixelAt(target, 0, 0), bottom);
}

TEST_F(Processors, BlendOfAnEmptyTextureDrawsNothing) {
    auto target = makeFbo({2, 2}, {1, 2, 3, 4});
    BlendProcessor(BlendProcessorMode::Replace).draw(target, nullptr, 1.0f, {0, 0, 2, 2});
    EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(1, 2, 3, 4)));
}

TEST_F(Processors, PolygonAddsItsColourOnEachDraw) {
    auto target = makeFbo({4, 4});
    PolygonProcessor polygon;
    // Each channel of 0.25 adds 0.25 × 255 ≈ 64 per draw, so two draws reach 128.
    polygon.setColor({0.25f, 0.25f, 0.25f, 0.25f});
    // The left half of the target, as two triangles.
    const std::vector<glm::vec2> vertices{{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    const std::vector<std::uint32_t> indices{0, 1, 2, 0, 2, 3};
    // Vertices are clip coordinates from x = -1 to 0, covering columns 0 and 1 of the 4-wide
    // target and leaving column 2 black.
    polygon.draw(target, vertices, indices);
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {64, 64, 64, 64}));
    polygon.draw(target, vertices, indices);
    EXPECT_TRUE(nearColor(pixelAt(target, 1, 3), {128, 128, 128, 128}));
    EXPECT_EQ(pixelAt(target, 2, 0), Rgba8(0, 0, 0, 0));

    // Index 4 lies past the four vertices; both bad draws must leave the pixels as they were and
    // write the warning only once.
    testing::LogCapture log;
    polygon.draw(target, vertices, {0, 1, 4});
    polygon.draw(target, vertices, {0, 1, 4});
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {128, 128, 128, 128})) << "an index past the vertices drew";
    EXPECT_EQ(log.count("Polygon not drawn: an index refers past its 4 vertices"), 1);
}

TEST_F(Processors, PolygonStartsWhite) {
    auto target = makeFbo({2, 2});
    // One triangle reaching 3 in clip space covers the whole square from -1 to 1.
    PolygonProcessor().draw(target, {{-1, -1}, {3, -1}, {-1, 3}}, {0, 1, 2});
    EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(255, 255, 255, 255)));
}

TEST_F(Processors, ShaderPassKeepsTexturesAndUniformsBetweenDraws) {
    auto target = makeFbo({2, 2}, {9, 9, 9, 9});
    ShaderProcessor pass("pass.vert", "pass.frag");
    pass.setInputTexture(makeTexture({1, 1}, Rgba8(10, 20, 30, 40)));
    pass.draw(target);
    // The second draw must give the same colour as a single one, with the input texture kept from
    // before.
    pass.draw(target);
    EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(10, 20, 30, 40)));

    pass.setInputTexture(nullptr);
    pass.draw(target);
    EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(0, 0, 0, 255)))
        << "an empty texture reads black";
}

TEST_F(Processors, ShaderPassListsItsActiveUniforms) {
    ShaderProcessor pass("pass2.vert", "alphaToOne.frag");
    auto names = pass.getUniformNames();
    for (const char* name : {"ciModelViewProjection", "vuTexDim0", "tex0", "uDrawSize", "uOpacity"})
        EXPECT_NE(std::find(names.begin(), names.end(), Symbol(name)), names.end()) << name;
    // The size check rules out any names beyond these five.
    EXPECT_EQ(names.size(), 5u);
}

// Collects the console's messages while it lives.
class ConsoleRecorder {
  public:
    // Recent console messages are forgotten before the listener is added, so the recording starts
    // here.
    ConsoleRecorder() {
        foundation::Console::forgetRecentMessages();
        listener = foundation::Console::addMessageListener(
            [this](const foundation::ConsoleMessage& message) { messages.push_back(message); });
    }
    // Removing the listener on destruction keeps the lambda's captured this from outliving the
    // recorder.
    ~ConsoleRecorder() { foundation::Console::removeMessageListener(listener); }

    // The texts of every message written so far.
    std::vector<std::string> texts() {
        // Running the loop's pending work delivers queued console messages first; every recorded
        // message is expected at level 2.
        EXPECT_TRUE(loop.runPending());
        std::vector<std::string> result;
        for (const auto& message : messages) {
            EXPECT_EQ(message.level, 2) << message.text;
            result.push_back(message.text);
        }
        return result;
    }

  private:
    foundation::testing::MessageLoop loop;
    std::vector<foundation::ConsoleMessage> messages;
    foundation::Console::ListenerId listener;
};

TEST_F(Processors, FailedShaderPassWritesTheConsoleErrorAndLeavesItsTargetAlone) {
    ConsoleRecorder console;
    // A missing fragment shader makes construction fail; the pass then cannot draw, takes uniforms
    // and textures without effect, and lists no uniforms.
    ShaderProcessor pass("pass.vert", "nope.frag");
    EXPECT_FALSE(pass.canDraw());
    pass.setUniform(Symbol("uOpacity"), 0.5f);
    pass.setInputTexture(makeTexture({1, 1}, Rgba8(255, 255, 255, 255)));
    EXPECT_TRUE(pass.getUniformNames().empty());
    auto target = makeFbo({2, 2}, {10, 20, 30, 40});
    pass.draw(target);
    EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(10, 20, 30, 40)));
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"Error creating shader pass.vert/nope.frag:\nError finding "
                                       "fragment shader nope.frag. Please report this issue to "
                                       "support@quenlark.com."});
}

// Every pass, as a draw into a target.
struct PassDraw {
    const char* name;
    std::function<void(const std::shared_ptr<Fbo>&)> draw;
};

// Each processor is held by shared_ptr and captured by value, so it lives as long as the returned
// vector; building them in the order shader, blend, polygon, blend-and-resize fixes the order of
// any errors written while they are built.
std::vector<PassDraw> everyPass() {
    auto texture = makeTexture({2, 2}, Rgba8(255, 0, 0, 255));
    auto shader = std::make_shared<ShaderProcessor>("pass.vert", "pass.frag");
    shader->setInputTexture(texture);
    auto blend = std::make_shared<BlendProcessor>(BlendProcessorMode::Over);
    auto polygon = std::make_shared<PolygonProcessor>();
    auto blendAndResize = std::make_shared<BlendAndResizeProcessor>(1);
    return {
        {"shader", [=](const std::shared_ptr<Fbo>& target) { shader->draw(target); }},
        {"blend",
         [=](const std::shared_ptr<Fbo>& target) {
             blend->draw(target, texture, 1.0f, {0, 0, 2, 2});
         }},
        {"polygon",
         [=](const std::shared_ptr<Fbo>& target) {
             polygon->draw(target, {{-1, -1}, {3, -1}, {-1, 3}}, {0, 1, 2});
         }},
        {"blend and resize",
         [=](const std::shared_ptr<Fbo>& target) {
             blendAndResize->draw(target, texture, 1.0f, {2, 2});
         }},
    };
}

TEST_F(Processors, EveryPassDrawsNothingIntoAnEmptyTarget) {
    for (const auto& pass : everyPass()) {
        // A null target must leave no GL error, and the pass must still draw into a real target
        // afterwards: each pass paints red or white over the blue fill.
        pass.draw(nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << pass.name;
        auto target = makeFbo({2, 2}, {0, 0, 255, 255});
        pass.draw(target);
        EXPECT_NE(pixelAt(target, 0, 0), Rgba8(0, 0, 255, 255)) << pass.name << " drew nothing afterwards";
    }
}

// Passes made before any output window exists: each says so on the console once and draws nothing.
TEST_F(Processors, WithoutARendererEveryPassWritesTheConsoleErrorAndDrawsNothing) {
    ConsoleRecorder console;
    auto target = makeFbo({2, 2}, {1, 2, 3, 4});
    testing::dropHeadlessRenderer(); // the fixture makes a new one for the next test
    ASSERT_EQ(Renderer::getInstance(), nullptr);

    const auto passes = everyPass();
    EXPECT_THROW(ShaderProcessor(std::shared_ptr<Shader>()), std::runtime_error);
    for (const auto& pass : passes) {
        pass.draw(target);
        EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(1, 2, 3, 4))) << pass.name;
    }
    // Each expected error is a pass's creation message plus this shared reason; blend-and-resize
    // reports its own shader files.
    const std::string reason = ":\nno renderer exists yet. Please report this issue to support@quenlark.com.";
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{
                  "Error creating shader pass.vert/pass.frag" + reason, "Error creating blend pass" + reason,
                  "Error creating polygon pass" + reason,
                  "Error creating shader pass2.vert/blendModeAlphaResize.frag" + reason}));
}

TEST_F(Processors, ShaderPassOverAnEmptyShaderThrows) {
    EXPECT_THROW(ShaderProcessor(std::shared_ptr<Shader>()), std::invalid_argument);
}

TEST_F(Processors, BlendAndResizeCentresTheImageOverTheBase) {
    const Rgba8 blue{0, 0, 255, 255}, red{255, 0, 0, 255};
    // A 2×2 image on a 6×6 target is centred at offset (6 − 2) / 2 = 2, covering x and y 2–3;
    // nearest filtering keeps its edges exact.
    auto target = makeFbo({6, 6}, blue);
    BlendAndResizeProcessor alpha(1);
    alpha.draw(target, makeTexture({2, 2}, red, nearest), 1.0f);
    auto pixels = readPixels(target);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixels[std::size_t(y * 6 + x)], insideRect(x, y, {2, 2, 4, 4}) ? red : blue)
                << "at (" << x << ", " << y << ")";
    }
}

TEST_F(Processors, BlendAndResizeFlipsFlippedImagesAndFollowsTheTargetsDepth) {
    const Rgba8 top{255, 255, 255, 255}, bottom{0, 255, 0, 255}, base{0, 0, 255, 255};
    // Stored top row first.
    auto image = makeTexture({1, 2}, {top, bottom}, {true, false, WrapMode::ClampToEdge, 0});
    BlendAndResizeProcessor alpha(1);
    auto target = makeFbo({4, 4}, base);
    // Drawn at 2×2 on the 4×4 target, the image covers x and y 1–2; its top row lands on row 2,
    // the upper one, since GL counts rows from the bottom.
    alpha.draw(target, image, 1.0f, {2, 2});
    EXPECT_EQ(pixelAt(target, 1, 2), top);
    EXPECT_EQ(pixelAt(target, 1, 1), bottom);
    EXPECT_EQ(pixelAt(target, 0, 0), base);

    // Add-plus of white over white brightens beyond 1, which only a float intermediate keeps.
    BlendAndResizeProcessor addPlus(0);
    // On the 8-bit target white plus white clamps back to 255, so it still reads white.
    auto eightBit = makeFbo({4, 4}, top);
    addPlus.draw(eightBit, makeTexture({4, 4}, top), 1.0f);
    auto floats = makeFbo({4, 4}, top, true);
    // On a float target the red channel keeps 1 + 1 = 2.
    addPlus.draw(floats, 1.0f, makeTexture({4, 4}, top), 1.0f, {4, 4});
    EXPECT_NEAR(testing::readFloatPixels(floats)[0].r, 2.0f, 1e-4);
    EXPECT_EQ(pixelAt(eightBit, 0, 0), top);
}

TEST_F(Processors, BlendAndResizeOfAnEmptyTextureDrawsNothing) {
    auto target = makeFbo({2, 2}, {1, 2, 3, 4});
    BlendAndResizeProcessor(1).draw(target, nullptr, 1.0f);
    EXPECT_EQ(readPixels(target), std::vector<Rgba8>(4, Rgba8(1, 2, 3, 4)));
}

} // namespace
} // namespace quenlark::lumatrope
