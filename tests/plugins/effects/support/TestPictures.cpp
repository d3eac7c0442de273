/*
 * Makes real GL test pictures: it generates a hue pattern, uploads pixels into a frame buffer
 * through a pass-through shader pass, and renders one effect frame and reads it back.
 */
#include "tests/plugins/effects/support/TestPictures.h"

#include "render/ShaderProcessor.h"

namespace effects_testing {

using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::makeTexture;

std::vector<Rgba8> patternPixels(glm::ivec2 size) {
    std::vector<Rgba8> pixels;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            // band runs from 0 to 5 across the width: with width 64, x 11 gives 66 / 64 = 1,
            // yellow. level rises with y: with height 36, y 18 gives 60 + 3510 / 36 = 157, and y
            // 35 tops out at 249.
            const int band = 6 * x / size.x;
            const auto level = static_cast<std::uint8_t>(60 + 195 * y / size.y);
            const Rgba8 hues[6] = {{level, 0, 0, 255},     {level, level, 0, 255}, {0, level, 0, 255},
                                   {0, level, level, 255}, {0, 0, level, 255},     {level, 0, level, 255}};
            Rgba8 pixel = hues[band];
            // Rows from three quarters of the height up get alpha 128; with height 36 these are
            // rows 27 to 35.
            if (y >= size.y * 3 / 4)
                pixel.a = 128;
            pixels.push_back(pixel);
        }
    }
    return pixels;
}

std::shared_ptr<Fbo> pictureFbo(glm::ivec2 size, const std::vector<Rgba8>& pixels) {
    auto fbo = makeFbo(size);
    quenlark::lumatrope::ShaderProcessor copy("pass.vert", "pass.frag");
    copy.setInputTexture(makeTexture(size, pixels, {false, false, 0, 0}));
    copy.draw(fbo);
    return fbo;
}

std::vector<Rgba8> renderedPixels(EffectHarness& harness, const std::shared_ptr<Fbo>& source,
                                  const SidechainTextures& sidechains) {
    // The target starts filled with a stale colour, so pixels the effect does not write stand
    // apart from the ones it does.
    auto target = makeFbo(source->getSize(), {9, 99, 199, 77});
    harness.renderFrame(source, target, sidechains);
    return quenlark::lumatrope::testing::readPixels(target);
}

} // namespace effects_testing
