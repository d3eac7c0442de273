// Pictures written into NV12 by the direct passes. Deeper than 8 bits, as 10-bit HEVC and
// ProRes decode: luma beside the ffmpeg tool's own NV12 of the picture, chroma beside the
// tool's decoding of the deep picture (its scaler sites 4:2:2 chroma rows otherwise). 8-bit
// 4:2:0, as H.264 decodes: byte for byte the tool's NV12.
#include "platform/media/VideoDecoder.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;

// The whole file as bytes, read from start to end.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture as the ffmpeg tool writes it raw, in `format` ("nv12", or the decoded one).
std::vector<std::uint8_t> toolPicture(const std::filesystem::path& clip, const std::string& format) {
    const auto path = MediaFixtures::get().freshPath("tool.raw");
    // A failed run of the tool gives no bytes, so the size assertion on the NV12 picture below
    // then stops that case.
    if (!testing::runFfmpeg({"-i", clip.string(), "-pix_fmt", format, "-f", "rawvideo", path.string()}))
        return {};
    return readBytes(path);
}

// The tool's raw deep picture: the Y plane, then the U plane, then the V plane, each sample two
// bytes. It gives the 8-bit chroma that each NV12 site should hold.
struct DeepPicture {
    glm::ivec2 size;
    int depth;
    bool fourTwoTwo;
    std::vector<std::uint8_t> bytes; // planar, little-endian, tightly packed

    // Plane 1 is U and plane 2 is V. For example, at 321x241 4:2:0 the chroma width is 161 and
    // each plane holds 161*121 = 19481 samples, so U(0,0) is sample 77361 and V(0,0) is sample
    // 96842; the byte offset is twice that, low byte first.
    int chromaSample(int plane, int row, int column) const {
        const int width = (size.x + 1) / 2;
        const std::size_t lumaSamples = std::size_t(size.x) * std::size_t(size.y);
        const std::size_t planeSamples =
            std::size_t(width) * std::size_t(fourTwoTwo ? size.y : (size.y + 1) / 2);
        const std::size_t index = lumaSamples + std::size_t(plane - 1) * planeSamples +
                                  std::size_t(row) * std::size_t(width) + std::size_t(column);
        return bytes[2 * index] | bytes[2 * index + 1] << 8;
    }
    // NV12 chroma as video 4:2:0 sites it, between the two rows of 4:2:2 it stands for.
    int expectedChroma(int plane, int row, int column) const {
        // A 4:2:0 picture already has a chroma row for each NV12 row, so its sample is taken
        // alone.
        if (!fourTwoTwo)
            return roundedTo8Bits(chromaSample(plane, row, column), 1);
        // For odd heights the last NV12 row has only one source row. At 1281x721, NV12 row 360
        // reads row 720 twice, because row 721 does not exist.
        const int below = std::min(2 * row + 1, size.y - 1);
        return roundedTo8Bits(chromaSample(plane, 2 * row, column) + chromaSample(plane, below, column), 2);
    }
    // Divides by the sample count and by 2^(depth-8), rounds to nearest and caps at 255. For
    // 10-bit, (512+514)/2/4 = 128.25 gives 128; for 12-bit, 4095/16 rounds to 256 and is capped to
    // 255.
    int roundedTo8Bits(int sum, int samples) const {
        const double value = double(sum) / samples / double(1 << (depth - 8));
        return std::min(int(std::lround(value)), 255);
    }
};

// Each case encodes one frame of the tool's test source, decodes it with VideoDecoder and allows
// at most one step of difference per sample.
TEST(DeepPlanarWriterTest, DeepPicturesMatchTheToolsDecoding) {
    struct Case {
        const char* what;
        const char* fileName;
        const char* size;
        const char* format;
        int depth;
        std::vector<std::string> encoder;
    };
    const Case cases[] = {
        {"ProRes 4:2:2 10-bit, in bands on slice threads",
         "pattern-prores.mov",
         "1920x1080",
         "yuv422p10le",
         10,
         {"-c:v", "prores_ks"}},
        {"FFV1 4:2:0 10-bit, odd size", "pattern-420p10.mkv", "321x241", "yuv420p10le", 10, {"-c:v", "ffv1"}},
        {"FFV1 4:2:2 12-bit, odd size, in bands on slice threads",
         "pattern-422p12.mkv",
         "1281x721",
         "yuv422p12le",
         12,
         {"-c:v", "ffv1"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::vector<std::string> arguments{
            "-f",        "lavfi", "-i",       std::string("testsrc2=r=25:s=") + each.size,
            "-frames:v", "1",     "-pix_fmt", each.format};
        arguments.insert(arguments.end(), each.encoder.begin(), each.encoder.end());
        const auto clip = MediaFixtures::get().make(each.fileName, arguments);
        auto opened = VideoDecoder::open(clip.string());
        ASSERT_TRUE(opened.decoder);
        auto sample = opened.decoder->readNext();
        ASSERT_TRUE(sample);
        const auto& frame = sample->frame;
        const glm::ivec2 size = frame.getSize();
        // The picture counts as 4:2:2 only when its format string contains "422".
        const DeepPicture deep{size, each.depth, std::string(each.format).find("422") != std::string::npos,
                               toolPicture(clip, each.format)};
        const auto toolNv12 = toolPicture(clip, "nv12");
        // NV12 is the full luma plane plus one interleaved U/V row per two picture rows. At
        // 321x241 that is 77361 + 2*161*121 = 116323 bytes.
        ASSERT_EQ(toolNv12.size(),
                  std::size_t(size.x * size.y + 2 * ((size.x + 1) / 2) * ((size.y + 1) / 2)));

        int lumaDifference = 0, chromaDifference = 0;
        for (int row = 0; row < size.y; ++row) {
            for (int column = 0; column < size.x; ++column) {
                // Our rows are getPitch() bytes apart, which may be more than the width, while the
                // tool's rows are tightly packed.
                const int ours = frame.getData()[std::ptrdiff_t(row) * frame.getPitch() + column];
                lumaDifference =
                    std::max(lumaDifference, std::abs(ours - toolNv12[std::size_t(row * size.x + column)]));
            }
        }
        // Our chroma starts after the luma rows. Each row interleaves U then V, so plane - 1 picks
        // byte 0 or byte 1 of a pair.
        const std::uint8_t* chroma = frame.getData() + std::ptrdiff_t(frame.getPitch()) * size.y;
        for (int row = 0; row < (size.y + 1) / 2; ++row) {
            for (int column = 0; column < (size.x + 1) / 2; ++column) {
                for (int plane = 1; plane <= 2; ++plane) {
                    const int ours = chroma[std::ptrdiff_t(row) * frame.getPitch() + 2 * column + plane - 1];
                    chromaDifference =
                        std::max(chromaDifference, std::abs(ours - deep.expectedChroma(plane, row, column)));
                }
            }
        }
        // One step of tolerance leaves room for rounding that differs between the two conversions.
        EXPECT_LE(lumaDifference, 1) << "luma, beside the tool's NV12";
        EXPECT_LE(chromaDifference, 1) << "chroma, beside the tool's deep chroma";
    }
}

// For 8-bit 4:2:0 no depth or siting conversion is involved, so any difference at all counts.
TEST(DeepPlanarWriterTest, EightBitPlanarPicturesAreTheToolsNv12ByteForByte) {
    // Odd widths leave chroma samples after the last whole group of 16.
    for (const char* size : {"1281x721", "46x30"}) {
        SCOPED_TRACE(size);
        const auto clip =
            MediaFixtures::get().make(std::string("pattern-420p-") + size + ".mkv",
                                      {"-f", "lavfi", "-i", std::string("testsrc2=r=25:s=") + size,
                                       "-frames:v", "1", "-pix_fmt", "yuv420p", "-c:v", "ffv1"});
        auto opened = VideoDecoder::open(clip.string());
        ASSERT_TRUE(opened.decoder);
        auto sample = opened.decoder->readNext();
        ASSERT_TRUE(sample);
        const auto& frame = sample->frame;
        const glm::ivec2 pictureSize = frame.getSize();
        const auto tool = toolPicture(clip, "nv12");
        // Odd widths round chroma up: 1281 gives 2*641 = 1282 bytes, and 46 gives 46 bytes.
        const int chromaRowBytes = 2 * ((pictureSize.x + 1) / 2);
        ASSERT_EQ(tool.size(),
                  std::size_t(pictureSize.x * pictureSize.y + chromaRowBytes * ((pictureSize.y + 1) / 2)));
        int differing = 0;
        for (int row = 0; row < pictureSize.y; ++row) {
            // Counts differing rows, not bytes. Each of our rows is compared only over the picture
            // width, so padding up to the pitch is ignored.
            differing += !std::equal(tool.begin() + std::ptrdiff_t(row) * pictureSize.x,
                                     tool.begin() + std::ptrdiff_t(row + 1) * pictureSize.x,
                                     frame.getData() + std::ptrdiff_t(row) * frame.getPitch());
        }
        // The tool's chroma follows its luma directly, with no padding.
        const auto toolChroma = tool.begin() + std::ptrdiff_t(pictureSize.x) * pictureSize.y;
        const std::uint8_t* chroma = frame.getData() + std::ptrdiff_t(frame.getPitch()) * pictureSize.y;
        for (int row = 0; row < (pictureSize.y + 1) / 2; ++row) {
            differing += !std::equal(toolChroma + std::ptrdiff_t(row) * chromaRowBytes,
                                     toolChroma + std::ptrdiff_t(row + 1) * chromaRowBytes,
                                     chroma + std::ptrdiff_t(row) * frame.getPitch());
        }
        // Luma and chroma rows are summed together, so any mismatched row fails the case.
        EXPECT_EQ(differing, 0) << "rows unlike the tool's";
    }
}

} // namespace
} // namespace quenlark::platform::media
