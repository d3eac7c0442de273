#include "plugins/effects/common/GaussianBlurPass.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::makeTexture;
using quenlark::lumatrope::testing::readPixels;
using quenlark::lumatrope::testing::Rgba8;

using GaussianBlurPassOnMesa = GlTest;

// A 15 x 15 picture, transparent but for one pixel in the middle, drawn into a frame buffer.
std::shared_ptr<quenlark::lumatrope::Fbo> impulse(Rgba8 centre) {
    std::vector<Rgba8> pixels(15 * 15, Rgba8(0, 0, 0, 0));
    pixels[7 * 15 + 7] = centre;
    auto source = makeFbo({15, 15});
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(makeTexture({15, 15}, pixels, {false, false, 0, 0}));
    copy.draw(source);
    return source;
}

TEST_F(GaussianBlurPassOnMesa, SpreadsAnImpulseSymmetricallyWithoutDarkeningIt) {
    GaussianBlurPass blur;
    blur.setSize(0.3f);
    const auto result = readPixels(blur.process(impulse({255, 128, 0, 255})));
    auto at = [&](int x, int y) { return result[static_cast<std::size_t>(y * 15 + x)]; };

    EXPECT_LT(at(7, 7).a, 255);
    EXPECT_GT(at(6, 7).a, 0);
    for (int d = 1; d <= 4; ++d) {
        EXPECT_NEAR(at(7 - d, 7).a, at(7 + d, 7).a, 1) << d;
        EXPECT_NEAR(at(7, 7 - d).a, at(7, 7 + d).a, 1) << d;
        EXPECT_NEAR(at(7 - d, 7).a, at(7, 7 + d).a, 4) << d;
    }
    // Colour is weighted by alpha: wherever the blur reaches, it keeps the impulse's colour.
    for (const auto& pixel : result) {
        if (pixel.a > 8) {
            EXPECT_NEAR(pixel.r, 255, 2);
            EXPECT_NEAR(pixel.g, 128, 3);
            EXPECT_NEAR(pixel.b, 0, 2);
        }
    }
}

TEST_F(GaussianBlurPassOnMesa, SamplesOutsideTheImageByTheWrapMode) {
    // A white picture blurred widely: with no wrap the border loses alpha; clamped with a
    // gain of 1 it stays opaque.
    struct Case {
        int mode;
        float gain;
        bool opaqueCorner;
    };
    for (const Case c : {Case{0, 1.0f, false}, Case{3, 1.0f, true}, Case{1, 1.0f, true}, Case{3, 0.0f, false},
                         Case{7, 1.0f, false}}) {
        GaussianBlurPass blur;
        blur.setSize(0.5f);
        blur.setWrapMode(c.mode);
        blur.setWrapGain(c.gain);
        const auto result = readPixels(blur.process(makeFbo({16, 16}, {255, 255, 255, 255})));
        EXPECT_EQ(result[0].a == 255, c.opaqueCorner) << c.mode << " " << c.gain << ": " << int(result[0].a);
    }
}

} // namespace
