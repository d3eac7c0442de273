/*
 * Tests memory-level frame sharing. This covers mapping sender names to segment file names,
 * FrameWriter publishing into a shared segment, FrameReader copying frames out top row first, the
 * sender directory listing live writers, and row reversal. The helpers build uniform RGBA8 frames
 * and copy a frame out through one read call, dropping any stride padding. Some tests run the
 * writer in a forked ChildProcess so that killing it leaves a segment behind, and expect the next
 * listing to remove it. Others plant segments with handmade headers under a sender's name and
 * expect the reader to refuse each one.
 */
#include "platform/framesharing/FrameReader.h"
#include "platform/framesharing/FrameWriter.h"
#include "platform/framesharing/RowOrder.h"
#include "platform/framesharing/SegmentHeader.h"
#include "platform/framesharing/SegmentNames.h"
#include "platform/framesharing/SenderDirectory.h"
#include "platform/framesharing/SharedSegment.h"
#include "tests/platform/framesharing/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace quenlark::platform::framesharing {
namespace {

using testing::ChildProcess;
using testing::uniqueSenderName;

bool listed(const std::string& name) {
    auto senders = listLiveSenders();
    return std::find(senders.begin(), senders.end(), name) != senders.end();
}

bool segmentFileExists(const std::string& name) {
    // Dereferences segmentNameFor's result, so it must be called only with a name that has a
    // segment name.
    return std::filesystem::exists(std::filesystem::path(sharedMemoryFolder) / *segmentNameFor(name));
}

// Frames whose rows are all one value, counted up per frame, in RGBA8.
std::vector<std::uint8_t> uniformFrame(int width, int height, std::uint8_t value) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                                     value);
}

// Every row of the frame, top row first, as read by one reader call.
std::vector<std::uint8_t> readFrame(FrameReader& reader) {
    std::vector<std::uint8_t> copied;
    reader.read([&](const std::byte* rows, const FrameLayout& layout) {
        // copied packs rows at width * 4 bytes each, while the source rows lie stride bytes apart.
        copied.resize(static_cast<std::size_t>(layout.width) * 4 * static_cast<std::size_t>(layout.height));
        for (int row = 0; row < layout.height; ++row)
            std::memcpy(copied.data() + static_cast<std::size_t>(row) * layout.width * 4,
                        rows + layout.stride * static_cast<std::size_t>(row),
                        static_cast<std::size_t>(layout.width) * 4);
    });
    return copied;
}

TEST(SegmentNamesTest, EveryShareableNameGetsItsOwnFileName) {
    // The names include "/", which a file name cannot hold, the percent-escaped spelling of
    // "a/b/c", a literal "%" and 255-character extremes. The mapping must escape all of them
    // without two names colliding.
    std::vector<std::string> names = {"Lumatrope Main",
                                      "a/b/c",
                                      "a%2Fb%2Fc",
                                      "100% red",
                                      "~x",
                                      std::string(255, 'x'),
                                      std::string(255, '/'),
                                      std::string(254, '/') + "a"};
    std::set<std::string> segments;
    for (const auto& name : names) {
        auto segment = segmentNameFor(name);
        ASSERT_TRUE(segment) << name;
        EXPECT_EQ(segment->find('/'), std::string::npos) << name;
        // NAME_MAX is the platform's limit on a single path component.
        EXPECT_LE(segment->size(), std::size_t{NAME_MAX}) << name;
        EXPECT_TRUE(isSegmentName(*segment));
        segments.insert(*segment);
    }
    // Equal counts mean no two names shared a segment name.
    EXPECT_EQ(segments.size(), names.size());
    // Empty, 256 and 300 characters, and a name with an embedded zero byte: none is expected to
    // get a segment name.
    for (const auto& name : std::vector<std::string>{std::string(), std::string(256, 'x'),
                                                     std::string(300, 'y'), std::string("a\0b", 3)})
        EXPECT_FALSE(segmentNameFor(name)) << name.size();
    EXPECT_FALSE(isSegmentName("other-segment"));
}

TEST(FrameSharingTest, LongestNamesAreSharedAndListed) {
    for (const std::string& name : {std::string(255, 'x'), std::string(255, '/')}) {
        // These fixed names are the same in every run, so any segment left over from an earlier
        // run is removed first.
        SharedSegment::unlinkName(*segmentNameFor(name));
        FrameWriter writer(name);
        auto pixels = uniformFrame(1, 1, 3);
        ASSERT_TRUE(writer.publish(pixels.data(), 1, 1, 4, false));
        EXPECT_TRUE(listed(name));
        FrameReader reader(name);
        EXPECT_EQ(readFrame(reader), pixels);
    }
}

TEST(FrameSharingTest, ReaderGetsTheTopRowFirstWhicheverWayTheRowsCame) {
    std::string name = uniqueSenderName("orientation");
    FrameWriter writer(name);
    // Two rows: the first given is red, the second blue.
    std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 255};
    FrameReader reader(name);
    for (bool lastRowFirst : {false, true}) {
        // lastRowFirst = true means the first row given is the bottom one, so blue is expected on
        // top.
        ASSERT_TRUE(writer.publish(pixels.data(), 1, 2, 4, lastRowFirst));
        auto frame = readFrame(reader);
        ASSERT_EQ(frame.size(), 8u);
        std::uint8_t expectedTopRed = lastRowFirst ? 0 : 255;
        EXPECT_EQ(frame[0], expectedTopRed) << lastRowFirst;
        EXPECT_EQ(frame[4], 255 - expectedTopRed) << lastRowFirst;
    }
}

TEST(RowOrderTest, ReversesEvenAndOddRowCountsWhereTheyLie) {
    for (int height : {1, 2, 3, 4}) {
        std::vector<std::byte> rows;
        for (int row = 0; row < height; ++row)
            rows.insert(rows.end(), 3, std::byte(row));
        std::vector<std::byte> scratch;
        reverseRowsInPlace(rows.data(), 3, height, scratch);
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(rows[static_cast<std::size_t>(row) * 3 + 2], std::byte(height - 1 - row)) << height;
    }
}

TEST(FrameSharingTest, DirectoryListsLiveWritersSortedAndForgetsReleasedOnes) {
    std::string first = uniqueSenderName("b second");
    // The creation order is the reverse of the sorted order: "a first" is created second but must
    // be listed first.
    std::string second = uniqueSenderName("a first");
    auto pixels = uniformFrame(2, 2, 7);
    FrameWriter writerB(first);
    FrameWriter writerA(second);
    ASSERT_TRUE(writerB.publish(pixels.data(), 2, 2, 8, false));
    ASSERT_TRUE(writerA.publish(pixels.data(), 2, 2, 8, false));

    SenderDirectory directory;
    // The directory also holds senders of other processes, so only ours are picked out, in listing
    // order.
    int count = directory.getSenderCount();
    std::vector<std::string> ours;
    char buffer[256];
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(directory.getSender(i, buffer));
        std::string sender(buffer);
        if (sender == first || sender == second)
            ours.push_back(sender);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{second, first}));
    // An index past the end is refused and leaves the buffer as an empty string.
    EXPECT_FALSE(directory.getSender(count, buffer));
    EXPECT_STREQ(buffer, "");

    // Releasing is expected to remove both the listing and the segment file.
    writerA.release();
    EXPECT_FALSE(listed(second));
    EXPECT_FALSE(segmentFileExists(second));
    EXPECT_TRUE(listed(first));
}

TEST(FrameSharingTest, SecondLiveWriterOfOneNameSendsNothing) {
    std::string name = uniqueSenderName("taken");
    auto red = uniformFrame(2, 2, 200);
    auto blue = uniformFrame(2, 2, 50);
    FrameWriter owner(name);
    ASSERT_TRUE(owner.publish(red.data(), 2, 2, 8, false));
    // The name is held by a live owner, so this writer's publish is expected to fail and the
    // reader still gets the owner's frame.
    FrameWriter intruder(name);
    EXPECT_FALSE(intruder.publish(blue.data(), 2, 2, 8, false));
    FrameReader reader(name);
    EXPECT_EQ(readFrame(reader), red);
    // Releasing a writer that never held the name leaves the owner's sender in place.
    intruder.release();
    EXPECT_TRUE(listed(name));
}

TEST(FrameSharingTest, SizeChangeReplacesTheSegmentAndTheReaderFollows) {
    std::string name = uniqueSenderName("resize");
    FrameWriter writer(name);
    FrameReader reader(name);
    auto small = uniformFrame(4, 2, 10);
    auto large = uniformFrame(8, 6, 20);
    ASSERT_TRUE(writer.publish(small.data(), 4, 2, 16, false));
    EXPECT_EQ(readFrame(reader), small);
    // Counts how often the reader attached to a segment. A size change replaces the segment, so
    // the count goes from 1 to 2.
    EXPECT_EQ(reader.getConnectionCount(), 1u);
    ASSERT_TRUE(writer.publish(large.data(), 8, 6, 32, false));
    EXPECT_EQ(readFrame(reader), large);
    EXPECT_EQ(reader.getLayout().width, 8);
    EXPECT_EQ(reader.getLayout().height, 6);
    EXPECT_EQ(reader.getConnectionCount(), 2u);
    // Nothing new: nothing handed out.
    bool copied = false;
    EXPECT_EQ(reader.read([&](const std::byte*, const FrameLayout&) { copied = true; }),
              FrameReader::ReadResult::NoNewFrame);
    EXPECT_FALSE(copied);
}

TEST(FrameSharingTest, BadNamesAndMissingSendersGiveClearResults) {
    std::string tooLong(300, 'n');
    auto pixels = uniformFrame(1, 1, 1);
    // A 300-character name has no segment name. A zero width and null pixels are refused as well.
    FrameWriter writer(tooLong);
    EXPECT_FALSE(writer.publish(pixels.data(), 1, 1, 4, false));
    EXPECT_FALSE(writer.publish(pixels.data(), 0, 1, 4, false));
    EXPECT_FALSE(writer.publish(nullptr, 1, 1, 4, false));

    for (const std::string& name : {tooLong, uniqueSenderName("never existed")}) {
        FrameReader reader(name);
        EXPECT_FALSE(reader.connect());
        // FAIL inside the callback makes any call of it fail the test.
        EXPECT_EQ(reader.read([](const std::byte*, const FrameLayout&) { FAIL(); }),
                  FrameReader::ReadResult::NotConnected);
    }
}

// A segment made by hand under a sender's name, with the header a test gives it.
void writeHostileSegment(const std::string& senderName, std::size_t bytes,
                         const std::function<void(SegmentHeader&)>& fill) {
    SharedSegment::CreateResult result{};
    auto segment = SharedSegment::createExclusive(*segmentNameFor(senderName), bytes, result);
    // ASSERT in a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(segment);
    // A segment smaller than the header is left unfilled, as the truncated case needs.
    if (bytes >= sizeof(SegmentHeader))
        fill(*reinterpret_cast<SegmentHeader*>(segment->data()));
}

// A self-consistent header for a width x height RGBA8 frame with this process as its writer. Each
// case below starts from it and breaks one field. For 4 x 4 the stride is 16.
void soundHeader(SegmentHeader& header, int width, int height) {
    header.version = segmentVersion;
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.format = pixelFormatRgba8;
    header.stride = static_cast<std::uint32_t>(width) * 4;
    header.writerPid = getpid();
    header.writerStartTime = 0;
    header.frameCounter = 2;
    header.magic = segmentMagic;
}

TEST(FrameSharingTest, SegmentsThatLieAboutThemselvesAreRefused) {
    struct Case {
        const char* label;
        std::size_t bytes;
        std::function<void(SegmentHeader&)> fill;
    };
    // Sized for a 4 x 4 frame, far below what a 4096 x 4096 header claims.
    const std::size_t smallSegment = segmentBytesFor(4, 4);
    std::vector<Case> cases = {
        {"header claims more pixels than the segment holds", smallSegment,
         [](SegmentHeader& h) { soundHeader(h, 4096, 4096); }},
        {"truncated below the header", 16, [](SegmentHeader&) {}},
        {"stride shorter than a row", smallSegment,
         [](SegmentHeader& h) {
             soundHeader(h, 4, 4);
             h.stride = 4;
         }},
        {"zero width", smallSegment,
         [](SegmentHeader& h) {
             soundHeader(h, 4, 4);
             h.width = 0;
         }},
        {"stride times height overflowing 32 bits", smallSegment,
         [](SegmentHeader& h) {
             soundHeader(h, 16384, 16384);
             // A stride of 0xfffffffc bytes is longer than a 16384-pixel row (65536 bytes), so
             // only the product with the height is out of range.
             h.stride = 0xfffffffc;
         }},
        {"names another sender", smallSegment,
         [](SegmentHeader& h) {
             soundHeader(h, 4, 4);
             std::strcpy(h.senderName, "someone else");
         }},
        {"name without its terminating zero", smallSegment,
         [](SegmentHeader& h) {
             soundHeader(h, 4, 4);
             std::memset(h.senderName, 'n', sizeof h.senderName);
         }},
        {"foreign magic", smallSegment,
         [](SegmentHeader& h) {
             soundHeader(h, 4, 4);
             h.magic = 0x12345678;
         }},
    };
    for (const auto& testCase : cases) {
        std::string name = uniqueSenderName(testCase.label);
        writeHostileSegment(name, testCase.bytes, [&](SegmentHeader& header) {
            // The name is filled in first, so each case's fill can overwrite it.
            std::strcpy(header.senderName, name.c_str());
            testCase.fill(header);
            // Claims this process as its writer, so only the header's lies make it unusable.
            header.writerStartTime = 0;
        });
        FrameReader reader(name);
        EXPECT_FALSE(reader.connect()) << testCase.label;
        EXPECT_FALSE(listed(name)) << testCase.label;
        // No writer owns a planted segment, so each one is unlinked by hand.
        SharedSegment::unlinkName(*segmentNameFor(name));
    }
}

TEST(FrameSharingTest, KilledWritersSegmentIsIgnoredAndRemoved) {
    std::string name = uniqueSenderName("killed");
    ChildProcess child([&](ChildProcess::Channel& channel) {
        FrameWriter writer(name);
        auto pixels = uniformFrame(16, 16, 99);
        writer.publish(pixels.data(), 16, 16, 64, false);
        channel.send("published");
        channel.receive(std::chrono::seconds(60));
    });
    ASSERT_EQ(child.channel().receive(), "published");
    EXPECT_TRUE(listed(name));
    // SIGKILL gives the writer no chance to clean up, so its segment file is still there right
    // afterwards.
    child.kill();
    EXPECT_TRUE(segmentFileExists(name));
    // The listing is expected to spot the dead writer, leave it out and delete its file.
    EXPECT_FALSE(listed(name));
    EXPECT_FALSE(segmentFileExists(name));
    // The name is free again.
    auto pixels = uniformFrame(2, 2, 1);
    FrameWriter writer(name);
    EXPECT_TRUE(writer.publish(pixels.data(), 2, 2, 8, false));
}

TEST(FrameSharingTest, ReaderNeverSeesATornFrame) {
    std::string name = uniqueSenderName("torn");
    constexpr int width = 128;
    constexpr int height = 128;
    ChildProcess child([&](ChildProcess::Channel& channel) {
        FrameWriter writer(name);
        auto pixels = uniformFrame(width, height, 0);
        writer.publish(pixels.data(), width, height, width * 4, false);
        channel.send("ready");
        // The child publishes uniform frames with a value that counts up, wrapping at 255, until
        // it is killed.
        for (std::uint8_t value = 1;; ++value) {
            std::fill(pixels.begin(), pixels.end(), value);
            writer.publish(pixels.data(), width, height, width * 4, false);
        }
    });
    ASSERT_EQ(child.channel().receive(), "ready");
    FrameReader reader(name);
    ASSERT_TRUE(reader.connect());
    int frames = 0;
    int torn = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::uint8_t> copy(width * height * 4);
    while (frames < 2000 && std::chrono::steady_clock::now() < deadline) {
        auto result = reader.read(
            [&](const std::byte* rows, const FrameLayout&) { std::memcpy(copy.data(), rows, copy.size()); });
        ASSERT_NE(result, FrameReader::ReadResult::NotConnected);
        // Results that are not a new frame are skipped and not counted.
        if (result != FrameReader::ReadResult::NewFrame)
            continue;
        ++frames;
        if (std::any_of(copy.begin(), copy.end(), [&](std::uint8_t v) { return v != copy[0]; }))
            ++torn;
    }
    // A loaded machine gets through fewer frames in the time; a reader that only ever
    // retried would get through none.
    EXPECT_GE(frames, 100);
    EXPECT_EQ(torn, 0);
    // Killed in the middle of a frame: the segment goes with the next listing.
    child.kill();
    EXPECT_FALSE(listed(name));
    EXPECT_FALSE(segmentFileExists(name));
}

} // namespace
} // namespace quenlark::platform::framesharing
