/*
 * Checks the draw plan of GaussianBlurPass without a GPU: RecordingRenderer logs created targets,
 * clears, draws, texture bindings and uniform writes. Each test makes a recorded source target,
 * clears the log so only the blur's own events remain, runs process, then reads the events back by
 * kind and by shader. The checks cover the early return, reduced-resolution targets, the ping-pong
 * order, the per-pass widths and angles, and the clamped pass count.
 */
#include "plugins/effects/common/GaussianBlurPass.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using effects_testing::makeRecordedFbo;
using effects_testing::RecordingRenderer;
using effects_testing::RenderEvent;
using Kind = RenderEvent::Kind;

// Events are filtered by this shader name, so uniforms of other programs are ignored.
constexpr const char* blurShader = "GaussianBlurPass.frag";

// Keeps the uWidth values in the order they were written.
std::vector<glm::vec2> widthsWritten(const RecordingRenderer& renderer) {
    std::vector<glm::vec2> widths;
    for (const auto& event : renderer.eventsOf(Kind::Uniform, blurShader)) {
        if (event.name == "uWidth")
            widths.push_back(std::get<glm::vec2>(event.value));
    }
    return widths;
}

TEST(GaussianBlurPassPlan, SizeZeroReturnsTheSourceItselfAndDrawsNothing) {
    RecordingRenderer renderer;
    GaussianBlurPass blur;
    const auto source = makeRecordedFbo(renderer, {64, 36});
    // Drops the events of creating the source, so the checks below see only the blur's.
    renderer.clearEvents();
    EXPECT_EQ(blur.process(source), source);
    blur.setSize(0.5f);
    blur.setPasses(0);
    // Both a fresh pass and a nonzero size with zero passes hand back the source itself, without
    // drawing or making targets.
    EXPECT_EQ(blur.process(source), source);
    EXPECT_TRUE(renderer.eventsOf(Kind::Draw).empty());
    EXPECT_TRUE(renderer.eventsOf(Kind::CreateFbo).empty());
}

TEST(GaussianBlurPassPlan, WorksAtAThirdOfTheSourceInClearedTargets) {
    RecordingRenderer renderer;
    GaussianBlurPass blur;
    blur.setSize(0.1f);
    blur.setFullResolution(false);
    const auto source = makeRecordedFbo(renderer, {100, 50});
    renderer.clearEvents();
    const auto result = blur.process(source);

    const auto made = renderer.eventsOf(Kind::CreateFbo);
    ASSERT_EQ(made.size(), 2u);
    for (const auto& fbo : made) {
        // A third of 100 x 50 is truncated to 33 x 16; targets are 8-bit unless float buffers are
        // asked for.
        EXPECT_EQ(fbo.size, glm::ivec2(33, 16));
        EXPECT_FALSE(fbo.float32);
    }
    // One clear per target.
    EXPECT_EQ(renderer.eventsOf(Kind::Clear).size(), 2u);
    EXPECT_EQ(result->getSize(), glm::ivec2(33, 16));
    EXPECT_EQ(renderer.lastUniformAs<glm::ivec2>(blurShader, "vuTexDim0"), glm::ivec2(33, 16));

    // The same settings reuse the targets; a depth change makes both anew.
    renderer.clearEvents();
    blur.process(source);
    // Unchanged settings make no new targets; switching to float buffers below makes both again.
    EXPECT_TRUE(renderer.eventsOf(Kind::CreateFbo).empty());
    blur.setFloatBuffers(true);
    blur.process(source);
    const auto remade = renderer.eventsOf(Kind::CreateFbo);
    ASSERT_EQ(remade.size(), 2u);
    EXPECT_TRUE(remade[0].float32 && remade[1].float32);
}

TEST(GaussianBlurPassPlan, DrawsPairsOfTurnedAxesIntoPingThenPong) {
    RecordingRenderer renderer;
    GaussianBlurPass blur;
    blur.setSize(glm::vec2(0.4f, 0.2f));
    blur.setPasses(2);
    const auto source = makeRecordedFbo(renderer, {64, 36});
    renderer.clearEvents();
    const auto result = blur.process(source);

    const auto draws = renderer.eventsOf(Kind::Draw, blurShader);
    ASSERT_EQ(draws.size(), 4u);
    // Draws alternate ping, pong, ping, pong, and the result is pong.
    const int ping = draws[0].fbo;
    const int pong = RecordingRenderer::idOf(result);
    EXPECT_EQ(draws[1].fbo, pong);
    EXPECT_EQ(draws[2].fbo, ping);
    EXPECT_EQ(draws[3].fbo, pong);

    // The first draw reads the source, later first draws read pong, second draws ping.
    const auto inputs = renderer.eventsOf(Kind::Texture, blurShader);
    // Only the first draw reads the source; after that each draw reads the target written just
    // before it.
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].fbo, RecordingRenderer::idOf(source));
    EXPECT_EQ(inputs[1].fbo, ping);
    EXPECT_EQ(inputs[2].fbo, pong);
    EXPECT_EQ(inputs[3].fbo, ping);

    // With two passes, pass i gets 1.843^i / 1.843²: about 0.294 for the first and 0.543 for the
    // second.
    const float total = 1.843f * 1.843f;
    const auto widths = widthsWritten(renderer);
    ASSERT_EQ(widths.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        const float g = std::pow(1.843f, static_cast<float>(i)) / total;
        // The axes turn by a quarter of π in the first pass and 3π/8 in the second; u and v are
        // perpendicular, scaled by the x and y sizes.
        const float theta = (0.25f + 0.125f * static_cast<float>(i)) * std::numbers::pi_v<float>;
        const glm::vec2 u(std::cos(theta) * 0.4f * g, -std::sin(theta) * 0.2f * g);
        const glm::vec2 v(std::sin(theta) * 0.4f * g, std::cos(theta) * 0.2f * g);
        EXPECT_NEAR(widths[2 * i].x, u.x, 1e-6f);
        EXPECT_NEAR(widths[2 * i].y, u.y, 1e-6f);
        EXPECT_NEAR(widths[2 * i + 1].x, v.x, 1e-6f);
        EXPECT_NEAR(widths[2 * i + 1].y, v.y, 1e-6f);
    }
}

TEST(GaussianBlurPassPlan, TurnsTheAxesByTheAngle) {
    RecordingRenderer renderer;
    GaussianBlurPass blur;
    blur.setSize(glm::vec2(0.4f, 0.2f));
    blur.setPasses(1);
    blur.setAngle(0.3f);
    blur.process(makeRecordedFbo(renderer, {8, 8}));
    const auto widths = widthsWritten(renderer);
    ASSERT_EQ(widths.size(), 2u);
    // With one pass the total is 1.843 itself.
    const float g = 1.0f / 1.843f;
    const float theta = 0.25f * std::numbers::pi_v<float>;
    const glm::vec2 u(std::cos(theta) * 0.4f * g, -std::sin(theta) * 0.2f * g);
    // The expected width is u turned by 0.3 with the matrix [cos sin; -sin cos].
    const glm::vec2 expected(u.x * std::cos(0.3f) + u.y * std::sin(0.3f),
                             -u.x * std::sin(0.3f) + u.y * std::cos(0.3f));
    EXPECT_NEAR(widths[0].x, expected.x, 1e-6f);
    EXPECT_NEAR(widths[0].y, expected.y, 1e-6f);
}

TEST(GaussianBlurPassPlan, ClampsThePassCountAndWritesWrapUniformsAtOnce) {
    RecordingRenderer renderer;
    GaussianBlurPass blur;
    blur.setPasses(1000000);
    // A huge pass count is clamped to maxPasses, and each pass makes two draws.
    EXPECT_EQ(blur.getPasses(), GaussianBlurPass::maxPasses);
    blur.setSize(0.1f);
    blur.process(makeRecordedFbo(renderer, {8, 8}));
    EXPECT_EQ(renderer.eventsOf(Kind::Draw).size(), 2 * GaussianBlurPass::maxPasses);

    blur.setWrapMode(2);
    blur.setWrapGain(0.5f);
    // Wrap mode and gain reach the shader as soon as they are set, without a call to process.
    EXPECT_EQ(renderer.lastUniformAs<int>(blurShader, "uWrapMode"), 2);
    EXPECT_EQ(renderer.lastUniformAs<float>(blurShader, "uWrapGain"), 0.5f);
}

} // namespace
