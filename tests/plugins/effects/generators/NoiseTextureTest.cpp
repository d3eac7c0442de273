/*
 * Checks that the shipped noise256.png equals generateNoiseImage(), that its colour channels look
 * evenly spread and independent, and that loadNoiseTexture uploads those same bytes. The loaded
 * texture must be shared while held, and a missing file must give the same noise along with one
 * console error. texelsOf reads the GL texture back and pixelsOf walks a JUCE image; both give R,
 * G, B, A bytes with row 0 first, so the two can be compared directly.
 */
#include "plugins/effects/generators/NoiseTexture.h"
#include "foundation/diagnostics/Console.h"
#include "foundation/files/ResourceProvider.h"
#include "render/OpenGLTexture.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/render/RenderTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using quenlark::lumatrope::OpenGLTexture;
using quenlark::lumatrope::Texture;
using NoiseTextureOnMesa = quenlark::lumatrope::testing::GlTest;

// The texture's texels as R, G, B, A bytes, row 0 first.
std::vector<std::uint8_t> texelsOf(const std::shared_ptr<Texture>& texture) {
    // The bytes are read back through GL, so the texture must be an OpenGLTexture.
    const auto* gl = dynamic_cast<const OpenGLTexture*>(texture.get());
    EXPECT_NE(gl, nullptr);
    // Sized for a square of noiseTextureSize texels whatever the texture's own size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(noiseTextureSize * noiseTextureSize * 4));
    glBindTexture(GL_TEXTURE_2D, gl->getId());
    // Rows are read back with no padding, so the bytes line up with pixelsOf.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    // Unbinding restores texture unit binding 0 for later GL calls.
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

std::vector<std::uint8_t> pixelsOf(const juce::Image& image) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const auto colour = image.getPixelAt(x, y);
            bytes.insert(bytes.end(),
                         {colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()});
        }
    return bytes;
}

TEST(NoiseTexture, TheShippedFileHoldsTheGeneratedNoise) {
    // The path is built from the source folder given at compile time, not the working directory.
    const auto file = std::filesystem::path(LUMATROPE_SOURCE_DIR) / "resources" / "noise256.png";
    const auto image = juce::ImageFileFormat::loadFrom(juce::File(file.string()));
    ASSERT_TRUE(image.isValid()) << file;
    const auto shipped = pixelsOf(image);
    EXPECT_EQ(shipped, pixelsOf(generateNoiseImage()));

    // Independent, evenly spread channels: each channel's mean near 127.5, and red does
    // not follow green.
    double sums[3] = {0, 0, 0};
    int equalRedGreen = 0;
    for (std::size_t i = 0; i < shipped.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            sums[c] += shipped[i + static_cast<std::size_t>(c)];
        // Counts the texels whose red equals green.
        equalRedGreen += shipped[i] == shipped[i + 1];
    }
    for (const double sum : sums)
        EXPECT_NEAR(sum / (noiseTextureSize * noiseTextureSize), 127.5, 2.0);
    // Independent uniform bytes match about once in 256 texels, so the bound is twice that rate.
    EXPECT_LT(equalRedGreen, noiseTextureSize * noiseTextureSize / 128);
}

TEST_F(NoiseTextureOnMesa, TexelsEqualTheFileRepeatUnfilteredAndAreSharedWhileUsed) {
    // Set up before loadNoiseTexture so that the shipped resources folder is the one read; the
    // next test uses an empty folder instead.
    quenlark::foundation::FolderResourceProvider folder(std::filesystem::path(LUMATROPE_SOURCE_DIR) /
                                                        "resources");
    const auto texture = loadNoiseTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), glm::ivec2(noiseTextureSize));
    EXPECT_EQ(texture->getFormat(), (quenlark::lumatrope::TextureFormat{false, false, 1, 0}));
    EXPECT_EQ(texelsOf(texture), pixelsOf(generateNoiseImage()));
    // A second load while the first texture is held gives the same shared pointer.
    EXPECT_EQ(loadNoiseTexture(), texture);
}

TEST_F(NoiseTextureOnMesa, AMissingFileFallsBackToTheSameNoiseWithAConsoleError) {
    // A folder with no noise256.png in it; create_directories does nothing if it already exists.
    const auto empty = std::filesystem::temp_directory_path() / "lumatrope-no-resources";
    std::filesystem::create_directories(empty);
    quenlark::foundation::FolderResourceProvider folder(empty);
    quenlark::foundation::testing::MessageLoop loop;
    std::vector<quenlark::foundation::ConsoleMessage> messages;
    quenlark::foundation::Console::forgetRecentMessages();
    const auto listener = quenlark::foundation::Console::addMessageListener(
        [&messages](const quenlark::foundation::ConsoleMessage& message) { messages.push_back(message); });

    const auto texture = loadNoiseTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texelsOf(texture), pixelsOf(generateNoiseImage()));
    // The listener only receives messages once the loop runs its pending work, which must report
    // that work was run.
    EXPECT_TRUE(loop.runPending());
    // Removed before the checks, so a failing ASSERT cannot leave it listening.
    quenlark::foundation::Console::removeMessageListener(listener);
    ASSERT_EQ(messages.size(), 1u);
    // The one message must carry level 2 and name the missing file.
    EXPECT_EQ(messages[0].level, 2);
    EXPECT_NE(messages[0].text.find("noise256.png"), std::string::npos);
}

} // namespace
