// Decoders of large pictures decode with threads of their own: jumps after threaded play
// still land on the wanted frame, and many decoders open at once stay within one bound.
#include "platform/media/DecodingThreads.h"
#include "platform/media/VideoDecoder.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/platform/media/RampSamples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;
using testing::openDecoder;
using testing::rampFrameOf;
using testing::rampFrames;
using testing::rampFrameTime;

int threadsOfThisProcess() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The process's thread count once it has settled at `wanted`, or after five seconds.
int threadsSettlingAt(int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = threadsOfThisProcess();
    while (count != wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = threadsOfThisProcess();
    }
    return count;
}

void expectFrame(VideoDecoder& decoder, int frame, const char* what) {
    auto sample = decoder.readNext();
    ASSERT_TRUE(sample) << what << " frame " << frame;
    EXPECT_EQ(sample->time, frame * rampFrameTime) << what;
    EXPECT_EQ(rampFrameOf(*sample), frame) << what;
}

// Several pictures decoded at once (H.264, HEVC) or slices of one (ProRes); the clips have
// a key frame every 12 frames, and B-frames where the codec has them.
TEST(DecodingThreadsTest, JumpsAfterThreadedPlayDeliverTheWantedFrame) {
    struct Jump {
        int frame;
        int readOn; // frames read in order after the jump
    };
    // Forward into a later group, back to just after a key frame, onto a key frame, the
    // last frame and on to the end, the first, across a key frame while reading on,
    // one frame forward, and playing on to the end.
    const Jump jumps[] = {{45, 3}, {13, 2}, {12, 1}, {59, 1}, {0, 5}, {30, 12}, {43, 1}, {44, 0}, {50, 10}};
    for (const char* codec : {"H.264", "HEVC", "ProRes"}) {
        SCOPED_TRACE(codec);
        auto decoder = openDecoder(MediaFixtures::get().largeRamp(codec));
        ASSERT_TRUE(decoder);
        for (int frame = 0; frame < 20; ++frame)
            expectFrame(*decoder, frame, "playing in order");
        for (const auto& jump : jumps) {
            SCOPED_TRACE("jump to frame " + std::to_string(jump.frame));
            decoder->seek(jump.frame * rampFrameTime + rampFrameTime / 2);
            expectFrame(*decoder, jump.frame, "after the jump");
            for (int next = jump.frame + 1; next <= jump.frame + jump.readOn && next < rampFrames; ++next)
                expectFrame(*decoder, next, "reading on");
            if (jump.frame + jump.readOn >= rampFrames) {
                EXPECT_FALSE(decoder->readNext()) << "the end, then a jump back";
            }
        }
    }
}

// The clip with the header of one picture's packet overwritten, so that it does not decode.
std::filesystem::path withDamagedPicture(const std::filesystem::path& clip, int damaged) {
    auto file = MediaFile::open(clip.string());
    std::int64_t position = -1;
    PacketHandle packet(av_packet_alloc());
    for (int index = 0; index <= damaged && av_read_frame(file->getContext(), packet.get()) >= 0; ++index) {
        position = packet->pos;
        av_packet_unref(packet.get());
    }
    const auto copy = MediaFixtures::get().freshPath("damaged.mov");
    std::filesystem::copy_file(clip, copy);
    std::fstream bytes(copy, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(position);
    bytes.write("\0\0\0\0\0\0\0\0", 8);
    return copy;
}

TEST(DecodingThreadsTest, ADamagedPictureAmongThoseDecodedAtOnceIsSkipped) {
    const int damaged = 10;
    auto decoder = openDecoder(withDamagedPicture(MediaFixtures::get().largeRamp("ProRes"), damaged));
    ASSERT_TRUE(decoder);
    for (int frame = 0; frame < rampFrames; ++frame) {
        if (frame != damaged)
            expectFrame(*decoder, frame, "playing on");
    }
    EXPECT_FALSE(decoder->readNext());
}

TEST(DecodingThreadsTest, ManyOpenDecodersStayWithinTheSharedBound) {
    const auto large = MediaFixtures::get().largeRamp("H.264");
    const auto small = MediaFixtures::get().ramp("H.264");
    const int before = threadsOfThisProcess();
    ASSERT_EQ(DecodingThreads::lent(), 0);

    auto smallDecoder = openDecoder(small);
    ASSERT_TRUE(smallDecoder);
    EXPECT_EQ(threadsOfThisProcess(), before) << "small pictures decode on the caller's thread";

    // Every other one plays pictures that stand alone forward: slices, then a pipeline too.
    const auto standAlone = MediaFixtures::get().largeRamp("ProRes");
    std::vector<std::unique_ptr<VideoDecoder>> decoders;
    for (int i = 0; i < 3 * DecodingThreads::limit(); ++i) {
        const bool playsOn = i % 2 == 1;
        decoders.push_back(openDecoder(playsOn ? standAlone : large));
        ASSERT_TRUE(decoders.back());
        for (int frame = 0; frame < (playsOn ? 3 : 1); ++frame)
            expectFrame(*decoders.back(), frame, "each decoder, threads of its own or not");
    }
    const int started = threadsOfThisProcess() - before;
    EXPECT_LE(started, DecodingThreads::limit());
    EXPECT_LE(DecodingThreads::lent(), DecodingThreads::limit());
    if (DecodingThreads::decodersBorrow()) {
        EXPECT_GT(started, 0) << "large pictures decode with threads where there are cores";
    }

    decoders.clear();
    smallDecoder.reset();
    EXPECT_EQ(DecodingThreads::lent(), 0);
    EXPECT_EQ(threadsSettlingAt(before), before) << "closed decoders leave no threads behind";
    auto again = openDecoder(large);
    EXPECT_EQ(DecodingThreads::lent() > 0, DecodingThreads::decodersBorrow())
        << "threads given back are lent again";
}

} // namespace
} // namespace quenlark::platform::media
