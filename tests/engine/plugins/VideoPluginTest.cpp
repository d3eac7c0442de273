/*
 * Checks the two textures that every VideoPlugin shares, and how a plugin maps its sidechain
 * inputs to rendered taps. The shared placeholder and black buffers exist only while at least one
 * plugin is alive: they start at 10x10 and follow the size given to updatePlaceholderTextures.
 * Sidechains name a track output key, and getSidechainTextures looks each key up in the taps
 * passed to it.
 */
#include "engine/plugins/VideoPlugin.h"
#include "tests/engine/support/TestPlugins.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using engine_testing::makeIdleEffect;
using quenlark::foundation::TrackOutputKey;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::readPixels;
using quenlark::lumatrope::testing::Rgba8;

using SharedBuffers = GlTest;
using Sidechains = GlTest;

// Both shared buffers at that size, 8-bit, the placeholder opaque and the black one
// transparent, all over.
void expectSharedBuffers(glm::ivec2 size) {
    const auto placeholder = VideoPlugin::getPlaceholderTexture();
    const auto black = VideoPlugin::getBlackTexture();
    ASSERT_TRUE(placeholder && black);
    for (const auto& [fbo, colour] :
         {std::pair{placeholder, Rgba8(0, 0, 0, 255)}, std::pair{black, Rgba8(0)}}) {
        EXPECT_EQ(fbo->getSize(), size);
        EXPECT_FALSE(fbo->isFloat32());
        const auto pixels = readPixels(fbo);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), colour),
                  static_cast<std::ptrdiff_t>(pixels.size()));
    }
}

TEST_F(SharedBuffers, LiveFromTheFirstPluginToTheLastAndFollowTheRenderSize) {
    // With no plugin alive, asking for a size creates neither buffer, and that size is not
    // remembered.
    VideoPlugin::updatePlaceholderTextures({32, 24});
    EXPECT_FALSE(VideoPlugin::getPlaceholderTexture());
    EXPECT_FALSE(VideoPlugin::getBlackTexture());

    // The first plugin creates both buffers at 10x10, not at the 32x24 asked for earlier. The
    // second plugin reuses the same placeholder.
    auto first = makeIdleEffect();
    expectSharedBuffers({10, 10});
    const auto placeholder = VideoPlugin::getPlaceholderTexture();
    auto second = makeIdleEffect();
    EXPECT_EQ(VideoPlugin::getPlaceholderTexture(), placeholder);

    VideoPlugin::updatePlaceholderTextures({1920, 1080});
    expectSharedBuffers({1920, 1080});
    const auto atRenderSize = VideoPlugin::getBlackTexture();
    // Asking for the size the buffers already have keeps the same objects.
    VideoPlugin::updatePlaceholderTextures({1920, 1080});
    EXPECT_EQ(VideoPlugin::getBlackTexture(), atRenderSize);

    // The buffers stay while one plugin remains and go when the last plugin is destroyed. A
    // pointer held outside still has its last size.
    first.reset();
    EXPECT_EQ(VideoPlugin::getBlackTexture(), atRenderSize);
    second.reset();
    EXPECT_FALSE(VideoPlugin::getPlaceholderTexture());
    EXPECT_FALSE(VideoPlugin::getBlackTexture());
    EXPECT_EQ(atRenderSize->getSize(), glm::ivec2(1920, 1080)) << "a holder keeps its copy";

    // A plugin made after that starts again from 10x10.
    const auto next = makeIdleEffect();
    expectSharedBuffers({10, 10});
}

TEST_F(Sidechains, NameEachInputsTapOrNothingWhenTheTapWasNotRendered) {
    const auto plugin = makeIdleEffect();
    const TrackOutputKey rendered(4, "Post FX"_sym);
    const TrackOutputKey missing(5, "Pre FX"_sym);
    plugin->setSidechain("mask"_sym, rendered);
    plugin->setSidechain("source"_sym, missing);
    const auto tap = makeFbo({4, 4});
    // A key matches on both track and tap name, so the Pre FX tap of track 4 is not used for the
    // Post FX input.
    const TapBuffers taps{{rendered, tap}, {TrackOutputKey(4, "Pre FX"_sym), makeFbo({4, 4})}};

    // The input whose tap is absent maps to nullptr instead of being left out. The taps themselves
    // are not changed, and a plugin with no sidechains gives an empty map.
    const auto textures = plugin->getSidechainTextures(taps);
    EXPECT_EQ(textures, (SidechainTextures{{"mask"_sym, tap}, {"source"_sym, nullptr}}));
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_TRUE(makeIdleEffect()->getSidechainTextures(taps).empty());
}

} // namespace
