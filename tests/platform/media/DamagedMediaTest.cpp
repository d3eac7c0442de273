// Damaged files: the decoder skips what it cannot read or decode and goes on to the end of
// the file, and a file that holds nothing more it can read ends.
#include "tests/platform/media/DamagedMedia.h"
#include "platform/media/VideoDecoder.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/platform/media/RampSamples.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;
using testing::MisplacedData;
using testing::openDecoder;
using testing::rampFrameOf;
using testing::rampFrames;
using testing::rampFrameTime;

struct Read {
    std::vector<int> frames;
    std::vector<std::int64_t> times;
};

// Every sample to the end of the stream: the ramp frame its grey shows, and its time.
Read readToTheEnd(VideoDecoder& decoder) {
    Read read;
    while (const auto sample = decoder.readNext()) {
        read.frames.push_back(rampFrameOf(*sample));
        read.times.push_back(sample->time);
    }
    return read;
}

std::vector<int> rampWithout(const std::set<int>& missing) {
    std::vector<int> frames;
    for (int frame = 0; frame < rampFrames; ++frame) {
        if (missing.count(frame) == 0)
            frames.push_back(frame);
    }
    return frames;
}

// A demuxer reports a picture whose data lie past the end of the file as the end of the
// file; the pictures after it are read all the same. ProRes pictures stand alone (read as
// packets), H.264 pictures are decoded as read.
TEST(DamagedMediaTest, PicturesAfterOneWhoseDataLiePastTheEndOfTheFileAreRead) {
    for (const char* codec : {"ProRes", "H.264"}) {
        SCOPED_TRACE(codec);
        const auto path =
            testing::movWithMisplacedPicture(MediaFixtures::get().ramp(codec), 20, MisplacedData::PastTheEnd);
        ASSERT_FALSE(path.empty());
        auto decoder = openDecoder(path);
        ASSERT_TRUE(decoder);
        const auto read = readToTheEnd(*decoder);
        ASSERT_FALSE(read.times.empty());
        EXPECT_EQ(read.times.back(), (rampFrames - 1) * rampFrameTime) << "read to the last picture";
        EXPECT_EQ(read.times.size(), std::size_t(rampFrames - 1)) << "all but the one";
        if (std::string(codec) == "ProRes") {
            EXPECT_EQ(read.frames, rampWithout({20}));
        }
    }
}

// Each byte of a blanked picture is a read error to the demuxer, which finds the next
// picture after them.
TEST(DamagedMediaTest, ReadErrorsAreSkippedUntilTheDemuxerFindsTheNextPicture) {
    const auto path = testing::y4mWithBlankedPictures(MediaFixtures::get().ramp("H.264"), {10, 11});
    ASSERT_FALSE(path.empty());
    auto decoder = openDecoder(path);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(readToTheEnd(*decoder).frames, rampWithout({10, 11}));
}

// A file whose pictures after the first are all damaged ends after the first, however
// often it is read, and plays again from a seek back.
TEST(DamagedMediaTest, AFileOfDamagedPicturesEnds) {
    std::set<int> allButTheFirst;
    for (int frame = 1; frame < rampFrames; ++frame)
        allButTheFirst.insert(frame);
    const auto path = testing::y4mWithBlankedPictures(MediaFixtures::get().ramp("H.264"), allButTheFirst);
    ASSERT_FALSE(path.empty());
    auto decoder = openDecoder(path);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(readToTheEnd(*decoder).frames, std::vector<int>{0});
    EXPECT_FALSE(decoder->readNext());
    decoder->seek(0);
    EXPECT_EQ(readToTheEnd(*decoder).frames, std::vector<int>{0});
}

} // namespace
} // namespace quenlark::platform::media
