/*
 * Renders the mask effect with a real GL context on plain single-colour pictures and reads back
 * the pixels. It checks how the mask input's brightness, the sidechain gain and the invert switch
 * scale the source. It also checks the fallback when no usable mask is given. A final check uses
 * the recording renderer to confirm that the "sidechains" parameter is read into the effect's mask
 * input key on every frame.
 */
#include "plugins/effects/compositing/Mask.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"
#include "tests/plugins/effects/support/TestPictures.h"

#include <gtest/gtest.h>

namespace {

using effects_testing::EffectHarness;
using effects_testing::pictureFbo;
using effects_testing::renderedPixels;
using effects_testing::Rgba8;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::readPixels;

using MaskOnMesa = GlTest;

using effects_testing::frameSize;

// A frame-sized picture where every pixel is `colour`, so any pixel index can be read for the
// result.
std::shared_ptr<quenlark::lumatrope::Fbo> plain(Rgba8 colour) {
    return pictureFbo(frameSize, std::vector<Rgba8>(64 * 36, colour));
}

TEST_F(MaskOnMesa, ScalesThePictureByTheMasksBrightness) {
    const auto source = plain({200, 100, 40, 200});
    struct Case {
        const char* name;
        Rgba8 mask;
        float gain;
        int invert;
        Rgba8 expected;
    };
    // The mid-grey row works out as 200 * 0.87 = 174, 100 * 0.87 = 87 and 40 * 0.87 = 35.
    // Inverting with no gain passes the source through unchanged. Inverting full white, or using
    // no gain at all, clears every channel.
    const Case cases[]{
        // |(0.5, 0.5, 0.5)| = 0.866, alpha included.
        {"mid grey", {128, 128, 128, 255}, 1.0f, 0, {174, 87, 35, 174}},
        // White gives the square root of 3, clamped by the 8-bit target.
        {"white", {255, 255, 255, 255}, 1.0f, 0, {255, 173, 69, 255}},
        {"white inverted", {255, 255, 255, 255}, 1.0f, 1, {0, 0, 0, 0}},
        {"no gain", {255, 255, 255, 255}, 0.0f, 0, {0, 0, 0, 0}},
        {"no gain inverted", {255, 255, 255, 255}, 0.0f, 1, {200, 100, 40, 200}},
    };
    for (const Case& c : cases) {
        // A fresh harness for each case, so that parameters and frame buffers from one case cannot
        // carry into the next.
        EffectHarness rig("mask", 2);
        rig.set("sidechaingain", {c.gain});
        rig.set("invert", {c.invert});
        // Captures the log while the frame renders. The next check fails if the effect sets any
        // uniform that its shader does not declare.
        quenlark::lumatrope::testing::LogCapture log;
        const auto pixels = renderedPixels(rig, source, {{Mask::maskInput(), plain(c.mask)}});
        EXPECT_EQ(log.text().find("Can't find uniform"), std::string::npos) << log.text();
        // Pixel 300 is arbitrary; both inputs are flat colours, so every pixel should give the
        // same result.
        EXPECT_TRUE(nearColor(pixels[300], c.expected)) << c.name;
    }
}

// With zero gain, the output is expected to match the source exactly in three situations: no
// sidechain map, a null mask and the source used as its own mask.
TEST_F(MaskOnMesa, WithoutAMaskOfItsOwnThePicturePasses) {
    const auto source = plain({200, 100, 40, 200});
    const auto expected = std::vector<Rgba8>(64 * 36, Rgba8(200, 100, 40, 200));
    EffectHarness rig("mask", 2);
    rig.set("sidechaingain", {0.0f});
    EXPECT_EQ(renderedPixels(rig, source), expected);
    EXPECT_EQ(renderedPixels(rig, source, {{Mask::maskInput(), nullptr}}), expected);
    EXPECT_EQ(renderedPixels(rig, source, {{Mask::maskInput(), source}}), expected);
}

// A "sidechains" value of 0 registers the default, empty key. After the value changes to 5, the
// next frame registers track 5 with the "Post FX" tap, so the key is taken again each frame rather
// than only once.
TEST(Mask, RegistersTheTrackOfSidechainsAsItsMaskInputEveryFrame) {
    effects_testing::RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, frameSize);
    const auto target = effects_testing::makeRecordedFbo(renderer, frameSize);
    EffectHarness rig("mask", 2);
    rig.set("sidechains", {0});
    rig.renderFrame(source, target);
    EXPECT_EQ(rig.effect().getSidechains().at(Mask::maskInput()), quenlark::foundation::TrackOutputKey());
    rig.set("sidechains", {5});
    rig.renderFrame(source, target);
    const quenlark::foundation::TrackOutputKey expected{5, "Post FX"_sym};
    EXPECT_EQ(rig.effect().getSidechains().at(Mask::maskInput()), expected);
}

} // namespace
