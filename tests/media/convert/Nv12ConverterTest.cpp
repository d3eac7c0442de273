// The NV12 pass drawn on Mesa from buffers laid out as decoders and cameras deliver them,
// and the checks that keep a buffer that does not fit its description from being read.
#include "media/convert/Nv12Converter.h"
#include "media/convert/Nv12Layout.h"
#include "media/convert/Nv12Texture.h"
#include "render/OpenGLTexture.h"
#include "render/Renderer.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using testing::nearColor;
using testing::readTexture;
using testing::Rgba8;

struct Yuv {
    std::uint8_t y, u, v;
};

// A frame of one colour in a buffer of `length` bytes: `size` picture rows of luma, then
// `padding` up to the chroma plane at `lumaRows` rows, then `padding` to the end. Bytes
// between the picture's width and the pitch are `padding` too.
std::vector<std::uint8_t> makeFrame(glm::ivec2 size, int pitch, int lumaRows, std::size_t length, Yuv colour,
                                    std::uint8_t padding) {
    std::vector<std::uint8_t> frame(length, padding);
    for (int row = 0; row < size.y; ++row)
        std::fill_n(frame.begin() + row * pitch, size.x, colour.y);
    for (int row = 0; row < (size.y + 1) / 2; ++row) {
        auto* chromaRow = frame.data() + std::size_t(lumaRows + row) * std::size_t(pitch);
        for (int column = 0; column < (size.x + 1) / 2; ++column) {
            chromaRow[column * 2] = colour.u;
            chromaRow[column * 2 + 1] = colour.v;
        }
    }
    return frame;
}

using Nv12ConverterTest = testing::GlTest;

TEST(Nv12LayoutTest, PinnedDecoderLayoutSkipsThePaddingRows) {
    const auto layout = Nv12Layout::describe(2048 * 1632, {1920, 1080}, 2048);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->lumaRows, 1088);
    EXPECT_EQ(layout->chromaOffset, 2048u * 1088u);
    EXPECT_EQ(layout->chromaSize, glm::ivec2(960, 540));
    EXPECT_EQ(layout->chromaRowLength, 1024);
}

TEST(Nv12LayoutTest, RefusesBuffersThatCannotHoldThePicture) {
    struct Case {
        const char* what;
        std::uint32_t length;
        glm::ivec2 size;
        std::int32_t pitch;
        bool fits;
    };
    const Case cases[] = {
        {"exact, even height", 64 * 360, {64, 240}, 64, true},
        {"exact, odd height and width", 384 * (241 + 121), {321, 241}, 384, true},
        {"odd height, chroma's last row missing", 384 * (241 + 120), {321, 241}, 384, false},
        {"odd width, pitch narrower than the chroma row", 322 * (241 + 121), {321, 241}, 321, false},
        {"one byte short", 64 * 360 - 1, {64, 240}, 64, false},
        {"empty", 0, {64, 240}, 64, false},
        {"pitch zero", 64 * 360, {64, 240}, 0, false},
        {"negative pitch", 64 * 360, {64, 240}, -64, false},
        {"pitch narrower than the picture", 64 * 360, {65, 240}, 64, false},
        {"zero width", 64 * 360, {0, 240}, 64, false},
        {"negative height", 64 * 360, {64, -240}, 64, false},
        {"larger than the length field allows", 0xffffffffu, {65535, 65535}, 65536, false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Nv12Layout::describe(each.length, each.size, each.pitch).has_value(), each.fits)
            << each.what;
}

TEST_F(Nv12ConverterTest, PinnedLayoutConvertsWhiteBlackAndRedExactly) {
    struct Case {
        const char* name;
        Yuv colour;
        Rgba8 expected;
    };
    // Video-range BT.601: Y 235 is white, Y 16 black, (81, 90, 240) the red primary.
    const Case cases[] = {{"white", {235, 128, 128}, {255, 255, 255, 255}},
                          {"black", {16, 128, 128}, {0, 0, 0, 255}},
                          {"red", {81, 90, 240}, {255, 0, 0, 255}}};
    const glm::ivec2 size(1920, 1080);
    Nv12Converter converter;
    for (const auto& each : cases) {
        // Padding of 255 would turn a misplaced chroma plane green or magenta.
        const auto frame = makeFrame(size, 2048, 1088, 2048 * 1632, each.colour, 255);
        auto texture = converter.convert(frame.data(), 2048 * 1632, size, 2048);
        ASSERT_TRUE(texture) << each.name;
        EXPECT_EQ(texture->getSize(), size);
        EXPECT_TRUE(texture->getFormat().flipped);
        const auto pixels = readTexture(texture);
        int wrong = 0;
        for (const auto& pixel : pixels)
            wrong += nearColor(pixel, each.expected, 1) ? 0 : 1;
        EXPECT_EQ(wrong, 0) << each.name << ": first pixel "
                            << ::testing::PrintToString(glm::ivec4(pixels.front()));
    }
}

TEST_F(Nv12ConverterTest, TopRowOfTheBufferIsTheTopOfTheFlippedTexture) {
    // A 321 x 241 frame (odd both ways): white first row, black elsewhere.
    const glm::ivec2 size(321, 241);
    const int pitch = 384;
    const std::size_t length = std::size_t(pitch) * (241 + 121);
    auto frame = makeFrame(size, pitch, 241, length, {16, 128, 128}, 16);
    std::fill_n(frame.begin(), size.x, 235);
    Nv12Converter converter;
    auto texture = converter.convert(frame.data(), std::uint32_t(length), size, pitch);
    ASSERT_TRUE(texture);
    const auto pixels = readTexture(texture);
    // Stored top row first: texture row 0 is the picture's top row.
    EXPECT_TRUE(nearColor(pixels[0], {255, 255, 255, 255}, 1));
    EXPECT_TRUE(nearColor(pixels[std::size_t(size.x - 1)], {255, 255, 255, 255}, 1));
    EXPECT_TRUE(nearColor(pixels[std::size_t(size.x * 2)], {0, 0, 0, 255}, 1));
    EXPECT_TRUE(nearColor(pixels.back(), {0, 0, 0, 255}, 1));
}

TEST_F(Nv12ConverterTest, KeptPlanesDrawTheSamePictureAsTheBuffer) {
    // Odd both ways, with the decoder's pitch and padding rows: white top row, red below.
    const glm::ivec2 size(321, 241);
    const int pitch = 384;
    const std::size_t length = std::size_t(pitch) * (248 + 124);
    auto frame = makeFrame(size, pitch, 248, length, {81, 90, 240}, 255);
    // The top two rows share a chroma row: white.
    for (int row = 0; row < 2; ++row)
        std::fill_n(frame.begin() + row * pitch, size.x, 235);
    std::fill_n(frame.begin() + 248 * pitch, size.x + 1, 128);
    Nv12Converter converter;
    const auto converted = readTexture(converter.convert(frame.data(), std::uint32_t(length), size, pitch));

    const auto planes = Nv12Texture::upload(frame.data(), std::uint32_t(length), size, pitch);
    ASSERT_TRUE(planes);
    EXPECT_EQ(planes->getSize(), size);
    EXPECT_TRUE(planes->getFormat().flipped);
    EXPECT_EQ(planes->getByteSize(), std::size_t(321 * 241 + 161 * 121 * 2));
    const auto target = Nv12Converter::makeTarget(size);
    converter.draw(*planes, target);
    const auto drawn = readTexture(target->getColorTexture());
    ASSERT_EQ(drawn.size(), converted.size());
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), converted.begin()));
    EXPECT_TRUE(nearColor(drawn[0], {255, 255, 255, 255}, 1)) << "top row first";
    EXPECT_TRUE(nearColor(drawn.back(), {255, 0, 0, 255}, 1));
}

TEST_F(Nv12ConverterTest, TextureStillHeldIsNeverDrawnOver) {
    const glm::ivec2 size(64, 32);
    const auto white = makeFrame(size, 64, 32, 64 * 48, {235, 128, 128}, 0);
    const auto black = makeFrame(size, 64, 32, 64 * 48, {16, 128, 128}, 0);
    Nv12Converter converter;
    std::vector<std::shared_ptr<Texture>> held;
    for (int i = 0; i < 5; ++i)
        held.push_back(converter.convert((i % 2 ? black : white).data(), 64 * 48, size, 64));
    for (int i = 0; i < 5; ++i) {
        const Rgba8 expected = i % 2 ? Rgba8(0, 0, 0, 255) : Rgba8(255, 255, 255, 255);
        EXPECT_TRUE(nearColor(readTexture(held[std::size_t(i)])[0], expected, 1)) << i;
    }
    // Frames let go of are drawn into again; each conversion still shows its own frame.
    held.clear();
    for (int i = 0; i < 4; ++i) {
        auto texture = converter.convert((i % 2 ? black : white).data(), 64 * 48, size, 64);
        const Rgba8 expected = i % 2 ? Rgba8(0, 0, 0, 255) : Rgba8(255, 255, 255, 255);
        EXPECT_TRUE(nearColor(readTexture(texture)[0], expected, 1)) << i;
    }
}

TEST_F(Nv12ConverterTest, RefusedBufferWritesTheConsoleErrorAndGivesNoTexture) {
    foundation::testing::ConsoleRecorder console;
    Nv12Converter converter;
    // Exactly as long as the length says, so a read past it shows under the sanitizers.
    std::vector<std::uint8_t> frame(64 * 360 - 1, 16);
    EXPECT_FALSE(converter.convert(frame.data(), std::uint32_t(frame.size()), {64, 240}, 64));
    EXPECT_FALSE(converter.convert(frame.data(), std::uint32_t(frame.size()), {64, 160}, -64));
    EXPECT_FALSE(converter.convert(nullptr, 64 * 360, {64, 240}, 64));
    EXPECT_EQ(
        console.count(2, "Refused a video frame of 64 x 240 pixels with pitch 64 in 23039 bytes: the buffer "
                         "does not hold an NV12 picture of that size"),
        1);
    EXPECT_EQ(console.messages.size(), 3u);
    // A picture larger than any texture the device can hold is refused the same way.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    std::vector<std::uint8_t> wide(std::size_t(largest + 64) * 3, 16);
    EXPECT_FALSE(converter.convert(wide.data(), std::uint32_t(wide.size()), {largest + 64, 2}, largest + 64));
    console.deliverPending();
    EXPECT_EQ(console.messages.size(), 4u);
}

} // namespace
} // namespace quenlark::lumatrope
