// Pictures kept as decoded, converted on Mesa, against the same pictures written as NV12
// and converted by the NV12 pass: the colours, their places and the depth's scale agree.
#include "media/convert/DecodedPictureConverter.h"
#include "media/convert/Nv12Converter.h"
#include "platform/media/VideoDecoder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

namespace media = platform::media;
using media::testing::MediaFixtures;
using testing::drawnThroughNv12;
using testing::firstSample;
using testing::nearColor;
using testing::readTexture;
using testing::Rgba8;

// This matches the s=320x240 in fieldsSource, and the pixel checks index row by row with this
// width.
constexpr glm::ivec2 pictureSize{320, 240};

// Three flat fields: the top left, the top right and the bottom half each of a colour.
const std::string fieldsSource = "color=c=0xC02030:s=320x240:d=0.2,"
                                 "drawbox=x=160:y=0:w=160:h=120:color=0x30C040:t=fill,"
                                 "drawbox=x=0:y=120:w=320:h=120:color=0x2050E0:t=fill";

using DecodedPictureConverterTest = testing::GlTest;

TEST_F(DecodedPictureConverterTest, DrawsWhatTheNv12PassDrawsForEachDepthAndChromaLayout) {
    struct Case {
        const char* what;
        std::vector<std::string> encoder;
    };
    // Each case encodes the same three fields at a different depth and chroma subsampling.
    const Case cases[] = {
        {"8-bit 4:2:0", {"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"}},
        {"8-bit 4:4:4", {"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p"}},
        {"10-bit 4:2:2", {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}},
        {"10-bit 4:2:0",
         {"-c:v", "libx265", "-x265-params", "lossless=1:log-level=error", "-pix_fmt", "yuv420p10le"}},
        {"12-bit 4:4:4",
         {"-c:v", "libx265", "-x265-params", "lossless=1:log-level=error", "-pix_fmt", "yuv444p12le"}},
    };
    DecodedPictureConverter converter;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::vector<std::string> arguments{"-f", "lavfi", "-i", fieldsSource};
        arguments.insert(arguments.end(), each.encoder.begin(), each.encoder.end());
        // An empty path from make stops this case before any decoding.
        const auto clip = MediaFixtures::get().make(std::string("fields-") + each.what + ".mkv", arguments);
        ASSERT_FALSE(clip.empty());
        // The same clip is decoded twice: once keeping the decoder's picture, and once written as
        // NV12, which is the reference.
        const auto kept = firstSample(clip, media::PictureForm::AsDecoded);
        const auto written = firstSample(clip, media::PictureForm::Nv12);
        ASSERT_TRUE(kept && written);
        ASSERT_FALSE(kept->picture.isEmpty()) << "kept as decoded";
        // A kept picture leaves the frame buffer empty.
        EXPECT_TRUE(kept->frame.isEmpty());

        const auto drawn = readTexture(converter.convert(kept->picture));
        const auto expected = drawnThroughNv12(*written);
        // There is one RGBA pixel per picture pixel, 320 x 240 = 76800.
        ASSERT_EQ(drawn.size(), std::size_t(pictureSize.x * pictureSize.y));
        ASSERT_EQ(expected.size(), drawn.size());
        // The middle of each field, top row first.
        for (const glm::ivec2 point : {glm::ivec2(80, 60), glm::ivec2(240, 60), glm::ivec2(160, 180)}) {
            // The index is row-major: the top-right field's middle at (240, 60) is 60 * 320 + 240
            // = 19440.
            const std::size_t index = std::size_t(point.y * pictureSize.x + point.x);
            // Each channel must be within 2 of the NV12 pass's pixel.
            EXPECT_TRUE(nearColor(drawn[index], expected[index], 2)) << point.x << ", " << point.y;
        }
        const Rgba8 topLeft = drawn[60 * pictureSize.x + 80];
        // Agreeing with the NV12 pass would not catch both passes flipping the same way; 0xC02030
        // is mostly red, so red above blue shows the field is at the top left.
        EXPECT_GT(topLeft.r, topLeft.b) << "the red field stays at the top left";
    }
}

TEST(DecodedPictureTest, PlanarYuvInEitherRangeAndRgbAreKeptAndOtherFormatsWrittenAsNv12) {
    using Picture = media::DecodedPicture;
    struct Case {
        const char* what;
        std::vector<std::string> encoder;
        bool kept;
        Picture::Layout layout;
        Picture::Colours colours;
    };
    // Planar YUV in video or full range and RGB, planar or packed, are kept; grey and packed 4:2:2
    // YUV are written as NV12 instead.
    const Case cases[] = {
        {"H.264 4:2:0",
         {"-c:v", "libx264", "-qp", "0"},
         true,
         Picture::Layout::Planes,
         Picture::Colours::VideoRangeYuv},
        {"Motion JPEG 4:2:2",
         {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"},
         true,
         Picture::Layout::Planes,
         Picture::Colours::FullRangeYuv},
        {"FFV1 12-bit RGB",
         {"-c:v", "ffv1", "-pix_fmt", "gbrp12le"},
         true,
         Picture::Layout::Planes,
         Picture::Colours::Rgb},
        {"FFV1 8-bit RGB",
         {"-c:v", "ffv1", "-pix_fmt", "bgr0"},
         true,
         Picture::Layout::Packed,
         Picture::Colours::Rgb},
        {"HAP Q", {"-c:v", "hap", "-format", "hap_q"}, true, Picture::Layout::Packed, Picture::Colours::Rgb},
        {"PNG (three bytes a pixel, written as RGBA)",
         {"-c:v", "png", "-pix_fmt", "rgb24"},
         true,
         Picture::Layout::Packed,
         Picture::Colours::Rgb},
        {"FFV1 grey", {"-c:v", "ffv1", "-pix_fmt", "gray"}, false, {}, {}},
        {"raw packed 4:2:2", {"-c:v", "rawvideo", "-pix_fmt", "yuyv422"}, false, {}, {}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // A generated 64 x 48 pattern, a tenth of a second long, keeps each encode small.
        std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=s=64x48:d=0.1"};
        arguments.insert(arguments.end(), each.encoder.begin(), each.encoder.end());
        const auto clip = MediaFixtures::get().make(std::string("kept-") + each.what + ".mov", arguments);
        ASSERT_FALSE(clip.empty());
        const auto sample = firstSample(clip, media::PictureForm::AsDecoded);
        ASSERT_TRUE(sample);
        // Exactly one of picture and frame holds data: a kept picture leaves the frame empty, and
        // a written one fills it.
        EXPECT_EQ(!sample->picture.isEmpty(), each.kept);
        EXPECT_EQ(sample->frame.isEmpty(), each.kept);
        // Layout and colours are read only from a picture that really was kept, even after a
        // failed expectation above.
        if (each.kept && !sample->picture.isEmpty()) {
            EXPECT_EQ(sample->picture.getLayout(), each.layout);
            EXPECT_EQ(sample->picture.getColours(), each.colours);
        }
        const auto nv12 = firstSample(clip, media::PictureForm::Nv12);
        ASSERT_TRUE(nv12);
        EXPECT_TRUE(nv12->picture.isEmpty()) << "asked for NV12, always NV12";
    }
}

} // namespace
} // namespace quenlark::lumatrope
