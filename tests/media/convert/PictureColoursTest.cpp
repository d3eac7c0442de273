// The colours both conversion passes draw on Mesa, against BT.601 computed here from its
// definition over each file's own decoded samples, which the ffmpeg tool writes out as they
// are: chroma sited at the centre of the pixels it covers and interpolated linearly between
// samples, the file's own range, RGB pictures as their pixels.
#include "media/convert/DecodedPictureConverter.h"
#include "media/convert/Nv12Converter.h"
#include "platform/media/VideoDecoder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/MediaFixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

namespace media = platform::media;
using media::testing::MediaFixtures;
using testing::readTexture;
using testing::Rgba8;

// How the samples of a raw picture are laid out and coded.
struct RawLayout {
    const char* pixelFormat; // as the ffmpeg tool names it
    enum { Yuv, Gbr, PackedRgb } kind;
    glm::ivec2 subsampling{1, 1};
    int depth = 8;
    bool fullRange = false;
};

struct RgbPicture {
    glm::ivec2 size{0, 0};
    std::vector<glm::dvec3> pixels; // 0 to 255, top row first
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of one plane of `size`, on the 8-bit scale.
std::vector<double> takePlane(const std::vector<std::uint8_t>& bytes, std::size_t& offset, glm::ivec2 size,
                              int depth) {
    std::vector<double> samples(std::size_t(size.x * size.y));
    const int bytesPerSample = depth > 8 ? 2 : 1;
    for (auto& sample : samples) {
        const unsigned value =
            bytesPerSample == 2 ? unsigned(bytes[offset] | bytes[offset + 1] << 8) : bytes[offset];
        sample = value * 255.0 / double((255u << (depth - 8)));
        offset += std::size_t(bytesPerSample);
    }
    return samples;
}

// A plane of samples each covering `subsampling` pixels, at the centre of luma pixel
// (x, y): interpolated linearly between the nearest samples, clamped at the edges.
double sampleAt(const std::vector<double>& plane, glm::ivec2 planeSize, glm::ivec2 subsampling, int x,
                int y) {
    const double u = (x + 0.5) / subsampling.x - 0.5, v = (y + 0.5) / subsampling.y - 0.5;
    const auto at = [&](int column, int row) {
        column = std::clamp(column, 0, planeSize.x - 1);
        row = std::clamp(row, 0, planeSize.y - 1);
        return plane[std::size_t(row * planeSize.x + column)];
    };
    const int left = int(std::floor(u)), top = int(std::floor(v));
    const double across = u - left, down = v - top;
    return (at(left, top) * (1 - across) + at(left + 1, top) * across) * (1 - down) +
           (at(left, top + 1) * (1 - across) + at(left + 1, top + 1) * across) * down;
}

// BT.601: luma is 0.299 R + 0.587 G + 0.114 B; the blue and red differences are B - luma
// and R - luma scaled to span one. Video range puts luma's 0 to 1 on 16 to 235 and the
// differences' -0.5 to 0.5 on 16 to 240; full range on 0 to 255. Chroma is zero at 128.
glm::dvec3 bt601ToRgb(double y, double cb, double cr, bool fullRange) {
    const double luma = fullRange ? y / 255.0 : (y - 16.0) / 219.0;
    const double blue = (cb - 128.0) / (fullRange ? 255.0 : 224.0);
    const double red = (cr - 128.0) / (fullRange ? 255.0 : 224.0);
    const double r = luma + red * 2 * (1 - 0.299);
    const double b = luma + blue * 2 * (1 - 0.114);
    const double g = (luma - 0.299 * r - 0.114 * b) / 0.587;
    return glm::dvec3(r, g, b) * 255.0;
}

// The first picture of `clip` as RGB, from its samples in `layout` as the ffmpeg tool
// decodes them.
RgbPicture referenceOf(const std::filesystem::path& clip, glm::ivec2 size, const RawLayout& layout) {
    const auto raw = MediaFixtures::get().freshPath("reference.raw");
    if (!media::testing::runFfmpeg({"-i", clip.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                    layout.pixelFormat, raw.string()}))
        return {};
    const auto bytes = readBytes(raw);
    RgbPicture picture{size, std::vector<glm::dvec3>(std::size_t(size.x * size.y))};
    std::size_t offset = 0;
    if (layout.kind == RawLayout::PackedRgb) {
        for (auto& pixel : picture.pixels) {
            pixel = glm::dvec3(bytes[offset], bytes[offset + 1], bytes[offset + 2]);
            offset += 3;
        }
        return picture;
    }
    const glm::ivec2 chromaSize = (size + layout.subsampling - 1) / layout.subsampling;
    std::vector<std::vector<double>> planes;
    for (int plane = 0; plane < 3; ++plane)
        planes.push_back(takePlane(bytes, offset, plane == 0 ? size : chromaSize, layout.depth));
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            auto& pixel = picture.pixels[std::size_t(y * size.x + x)];
            const double first = planes[0][std::size_t(y * size.x + x)];
            const double second = sampleAt(planes[1], chromaSize, layout.subsampling, x, y);
            const double third = sampleAt(planes[2], chromaSize, layout.subsampling, x, y);
            // The ffmpeg tool writes planar RGB green, blue, red.
            pixel = layout.kind == RawLayout::Gbr ? glm::dvec3(third, first, second)
                                                  : bt601ToRgb(first, second, third, layout.fullRange);
        }
    }
    return picture;
}

struct Errors {
    int largest = 0;
    int percentile99 = 0;
};

// Per channel, in levels, of a picture drawn top row first.
Errors errorsOf(const std::vector<Rgba8>& drawn, const RgbPicture& reference) {
    std::vector<int> errors;
    for (std::size_t index = 0; index < reference.pixels.size(); ++index) {
        for (int channel = 0; channel < 3; ++channel) {
            const double expected = std::clamp(reference.pixels[index][channel], 0.0, 255.0);
            errors.push_back(int(std::lround(std::abs(drawn[index][channel] - expected))));
        }
    }
    std::sort(errors.begin(), errors.end());
    return {errors.back(), errors[errors.size() * 99 / 100]};
}

std::vector<Rgba8> drawnAsDecoded(const media::VideoSample& sample) {
    DecodedPictureConverter converter;
    return readTexture(converter.convert(sample.picture));
}

// A picture of one YUV colour in `pixelFormat`, `depth` bits a sample, as a decoder gives it.
media::DecodedPicture flatPicture(AVPixelFormat pixelFormat, int depth, unsigned y, unsigned u, unsigned v) {
    media::FrameHandle frame(av_frame_alloc());
    frame->format = pixelFormat;
    frame->width = 33;
    frame->height = 17;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    const int shift = depth - 8;
    const unsigned samples[3] = {y << shift, u << shift, v << shift};
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(pixelFormat);
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? frame->width : AV_CEIL_RSHIFT(frame->width, format->log2_chroma_w);
        const int height = plane == 0 ? frame->height : AV_CEIL_RSHIFT(frame->height, format->log2_chroma_h);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                std::uint8_t* at = frame->data[plane] + row * frame->linesize[plane];
                if (depth > 8) {
                    at[2 * column] = std::uint8_t(samples[plane]);
                    at[2 * column + 1] = std::uint8_t(samples[plane] >> 8);
                } else {
                    at[column] = std::uint8_t(samples[plane]);
                }
            }
        }
    }
    if (!media::DecodedPicture::canKeep(*frame, {33, 17}))
        return {};
    return media::DecodedPicture(std::move(frame));
}

// An NV12 buffer of one colour, 33 x 17 pixels with a pitch of 64.
std::vector<Rgba8> flatThroughNv12(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    std::vector<std::uint8_t> frame(64 * (17 + 9), 0);
    for (int row = 0; row < 17; ++row)
        std::fill_n(frame.begin() + row * 64, 33, y);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 17; ++column) {
            frame[std::size_t((17 + row) * 64 + 2 * column)] = u;
            frame[std::size_t((17 + row) * 64 + 2 * column + 1)] = v;
        }
    }
    Nv12Converter converter;
    return readTexture(converter.convert(frame.data(), std::uint32_t(frame.size()), {33, 17}, 64));
}

using PictureColoursTest = testing::GlTest;

TEST_F(PictureColoursTest, BlackIsBlackAndGreysAreNeutralInEveryPassAndDepth) {
    DecodedPictureConverter converter;
    for (const unsigned luma : {16u, 17u, 60u, 126u, 180u, 235u}) {
        SCOPED_TRACE("luma " + std::to_string(luma));
        const double expected = std::clamp((luma - 16.0) * 255.0 / 219.0, 0.0, 255.0);
        struct Drawn {
            const char* pass;
            std::vector<Rgba8> pixels;
        };
        const Drawn drawn[] = {
            {"NV12", flatThroughNv12(std::uint8_t(luma), 128, 128)},
            {"8-bit planes",
             readTexture(converter.convert(flatPicture(AV_PIX_FMT_YUV420P, 8, luma, 128, 128)))},
            {"10-bit planes",
             readTexture(converter.convert(flatPicture(AV_PIX_FMT_YUV420P10LE, 10, luma, 128, 128)))},
            {"16-bit planes",
             readTexture(converter.convert(flatPicture(AV_PIX_FMT_YUV444P16LE, 16, luma, 128, 128)))},
        };
        for (const auto& each : drawn) {
            ASSERT_EQ(each.pixels.size(), 33u * 17u) << each.pass;
            const Rgba8 pixel = each.pixels[17 * 8 + 16];
            const std::string shown = std::string(each.pass) + ": " + std::to_string(pixel.r) + ", " +
                                      std::to_string(pixel.g) + ", " + std::to_string(pixel.b);
            EXPECT_EQ(pixel.r, pixel.g) << shown;
            EXPECT_EQ(pixel.b, pixel.g) << shown;
            EXPECT_NEAR(pixel.g, expected, 0.51) << shown;
        }
    }
}

TEST_F(PictureColoursTest, OddSizedPicturesMatchTheExactConversionThroughBothPasses) {
    // Sharp colour edges and text, 4:2:0 with a last chroma column and row covering one pixel.
    const glm::ivec2 size{853, 481};
    const auto clip = MediaFixtures::get().make(
        "odd-colours.mkv", {"-f", "lavfi", "-i", "testsrc2=s=856x484:d=0.2,format=rgb24,crop=853:481:0:0",
                            "-c:v", "ffv1", "-pix_fmt", "yuv420p"});
    ASSERT_FALSE(clip.empty());
    const auto reference = referenceOf(clip, size, {"yuv420p", RawLayout::Yuv, {2, 2}});
    ASSERT_EQ(reference.pixels.size(), std::size_t(size.x * size.y));
    const auto kept = testing::firstSample(clip, media::PictureForm::AsDecoded);
    const auto written = testing::firstSample(clip, media::PictureForm::Nv12);
    ASSERT_TRUE(kept && written);
    ASSERT_FALSE(kept->picture.isEmpty());
    const auto throughPlanes = drawnAsDecoded(*kept);
    const auto throughNv12 = testing::drawnThroughNv12(*written);
    ASSERT_EQ(throughPlanes.size(), reference.pixels.size());
    ASSERT_EQ(throughNv12.size(), reference.pixels.size());
    for (const auto& [pass, drawn] : {std::pair{"planes", throughPlanes}, std::pair{"NV12", throughNv12}}) {
        const Errors errors = errorsOf(drawn, reference);
        EXPECT_LE(errors.percentile99, 2) << pass;
        EXPECT_LE(errors.largest, 4) << pass;
    }
}

TEST_F(PictureColoursTest, RgbAndFullRangePicturesKeepTheirOwnColourResolution) {
    struct Case {
        const char* what;
        const char* fileName;
        std::vector<std::string> encoder;
        RawLayout layout;
        int largestError;
    };
    const Case cases[] = {
        {"PNG", "lines.png.mov", {"-c:v", "png", "-pix_fmt", "rgb24"}, {"rgb24", RawLayout::PackedRgb}, 1},
        {"PNG with a palette",
         "lines.pal.mov",
         {"-c:v", "png", "-pix_fmt", "pal8"},
         {"rgb24", RawLayout::PackedRgb},
         1},
        {"QuickTime Animation", "lines.qtrle.mov", {"-c:v", "qtrle"}, {"rgb24", RawLayout::PackedRgb}, 1},
        {"FFV1 RGB",
         "lines.bgr0.mkv",
         {"-c:v", "ffv1", "-pix_fmt", "bgr0"},
         {"rgb24", RawLayout::PackedRgb},
         1},
        {"FFV1 10-bit RGB planes",
         "lines.gbrp10.mkv",
         {"-c:v", "ffv1", "-pix_fmt", "gbrp10le"},
         {"gbrp10le", RawLayout::Gbr, {1, 1}, 10},
         1},
        {"Motion JPEG 4:4:4",
         "lines.444.avi",
         {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj444p"},
         {"yuvj444p", RawLayout::Yuv, {1, 1}, 8, true},
         2},
        {"Motion JPEG 4:2:2",
         "lines.422.avi",
         {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj422p"},
         {"yuvj422p", RawLayout::Yuv, {2, 1}, 8, true},
         2},
    };
    // One-pixel lines of colour over colour bars and text, odd in both directions.
    const glm::ivec2 size{321, 241};
    const std::string source =
        "testsrc2=s=324x244:d=0.2,format=rgb24,crop=321:241:0:0,drawgrid=w=5:h=4:t=1:c=0xE02040";
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::vector<std::string> arguments{"-f", "lavfi", "-i", source};
        arguments.insert(arguments.end(), each.encoder.begin(), each.encoder.end());
        const auto clip = MediaFixtures::get().make(each.fileName, arguments);
        ASSERT_FALSE(clip.empty());
        const auto reference = referenceOf(clip, size, each.layout);
        ASSERT_EQ(reference.pixels.size(), std::size_t(size.x * size.y));
        const auto sample = testing::firstSample(clip, media::PictureForm::AsDecoded);
        ASSERT_TRUE(sample);
        ASSERT_FALSE(sample->picture.isEmpty()) << "kept for the graphics device, not written as NV12";
        const auto drawn = drawnAsDecoded(*sample);
        ASSERT_EQ(drawn.size(), reference.pixels.size());
        const Errors errors = errorsOf(drawn, reference);
        EXPECT_LE(errors.largest, each.largestError) << "99th percentile " << errors.percentile99;
        EXPECT_EQ(drawn.front().a, 255) << "opaque";
    }
}

} // namespace
} // namespace quenlark::lumatrope
