// When the reader reads, seeks and keeps a sample, against a scripted source whose answers
// the test delivers by hand on its own thread.
#include "foundation/diagnostics/Console.h"
#include "media/reader/FfmpegVideoReader.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using platform::media::OpenedSampleReader;
using platform::media::OpenStatus;
using platform::media::SampleReaderCallback;
using platform::media::VideoSample;
using testing::LocatedAsset;

using namespace testing::media_time;

struct Command {
    char kind; // 'S' seek, 'R' read
    std::int64_t time;
    bool operator==(const Command&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Command& command) {
    return out << command.kind << command.time;
}

const Command read{'R', 0};
Command seek(std::int64_t time) {
    return {'S', time};
}

// Records commands; answers only when the test says so.
class ScriptedSource : public platform::media::SampleReader {
  public:
    ScriptedSource(SampleReaderCallback& readerCallback, std::vector<Command>& log)
        : callback(readerCallback), commands(log) {}

    void setCurrentPosition(std::int64_t time, std::uint64_t commandGeneration) override {
        commands.push_back(seek(time));
        generation = commandGeneration;
    }
    void readSample(std::uint64_t commandGeneration) override {
        commands.push_back(read);
        generation = commandGeneration;
    }

    void answer(std::int64_t time, std::int64_t duration = frame) {
        auto sample = std::make_shared<VideoSample>();
        sample->time = time;
        sample->duration = duration;
        callback.onReadSample(generation, sample);
    }
    void answerEnd() { callback.onReadSample(generation, nullptr); }

    SampleReaderCallback& callback;
    std::vector<Command>& commands;
    std::uint64_t generation = 0;
};

class ReaderRuleTest : public ::testing::Test {
  protected:
    ReaderRuleTest()
        : reader([this](const std::string&, SampleReaderCallback& callback) {
              OpenedSampleReader opened;
              opened.status = nextStatus;
              if (nextStatus == OpenStatus::Opened) {
                  auto made = std::make_unique<ScriptedSource>(callback, commands);
                  sources.push_back(made.get());
                  opened.reader = std::move(made);
                  opened.frameSize = {320, 240};
              }
              return opened;
          }) {
        std::ofstream(folder / "clip.mov") << "movie";
        asset = std::make_shared<LocatedAsset>(AssetKey{(folder / "clip.mov").string()});
    }

    // The commands issued since the last call.
    std::vector<Command> issued() { return std::exchange(commands, {}); }
    ScriptedSource& source() { return *sources.back(); }
    // Opens, asks for `time` and answers the seek with the covering sample `at`.
    void openAndSettleAt(std::int64_t time, std::int64_t at) {
        ASSERT_TRUE(reader.open(asset));
        reader.request(time);
        source().answer(at);
        issued();
        ASSERT_TRUE(reader.takeSample());
    }

    foundation::testing::TemporaryFolder folder;
    std::shared_ptr<MovieAsset> asset;
    std::vector<Command> commands;
    std::vector<ScriptedSource*> sources;
    OpenStatus nextStatus = OpenStatus::Opened;
    FfmpegVideoReader reader;
};

TEST_F(ReaderRuleTest, FirstRequestAfterOpenSeeksWhateverTheTime) {
    for (std::int64_t time : {std::int64_t(0), 5 * frame, -second}) {
        ASSERT_TRUE(reader.open(asset));
        EXPECT_EQ(reader.getFrameSize(), glm::ivec2(320, 240));
        reader.request(time);
        EXPECT_EQ(issued(), (std::vector<Command>{seek(time), read})) << time;
        reader.request(time + frame);
        EXPECT_TRUE(issued().empty()) << "nothing more while the seek is in flight";
        EXPECT_FALSE(reader.takeSample()) << "no frame while the seek is in flight";
    }
}

TEST_F(ReaderRuleTest, ReadsForwardWithinOneSecondAndSeeksOtherwise) {
    // The last sample covers [10 frames, 11 frames].
    struct Case {
        const char* what;
        std::int64_t time;
        std::vector<Command> expected;
    };
    const std::int64_t start = 10 * frame, end = 11 * frame;
    const Case cases[] = {
        {"at its start", start, {}},
        {"at its end", end, {}},
        {"just after its end", end + 1, {read}},
        {"0.5 s after its end", end + second / 2, {read}},
        {"exactly 1 s after its end", end + second, {read}},
        {"1.5 s after its end", end + second * 3 / 2, {seek(end + second * 3 / 2), read}},
        {"just before its start", start - 1, {seek(start - 1), read}},
        {"looped back to 0", 0, {seek(0), read}},
    };
    for (const auto& each : cases) {
        openAndSettleAt(start + frame / 2, start);
        reader.request(each.time);
        EXPECT_EQ(issued(), each.expected) << each.what;
    }
}

TEST_F(ReaderRuleTest, KeepsOnlyASampleThatCoversTheWantedTimeAndReadsOnUntilOneDoes) {
    openAndSettleAt(frame / 2, 0);
    reader.request(5 * frame + frame / 2);
    EXPECT_EQ(issued(), (std::vector<Command>{read}));
    for (int n = 1; n < 5; ++n) {
        source().answer(n * frame);
        EXPECT_EQ(issued(), (std::vector<Command>{read}))
            << "sample " << n << " is dropped and the next read";
        EXPECT_FALSE(reader.takeSample());
    }
    source().answer(5 * frame);
    EXPECT_TRUE(issued().empty()) << "covered: the chain stops";
    auto kept = reader.takeSample();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->time, 5 * frame);
    EXPECT_FALSE(reader.takeSample()) << "taken once";
    reader.request(5 * frame + frame / 2);
    reader.requestFrame();
    EXPECT_TRUE(issued().empty()) << "standing still reads nothing";
}

TEST_F(ReaderRuleTest, AfterTheEndNothingIsReadUntilTheTimeLeavesTheLastSample) {
    openAndSettleAt(59 * frame, 59 * frame);
    reader.request(60 * frame + 1);
    EXPECT_EQ(issued(), (std::vector<Command>{read}));
    source().answerEnd();
    EXPECT_TRUE(issued().empty()) << "a null sample ends the chain";
    reader.request(60 * frame);
    EXPECT_TRUE(issued().empty()) << "covered by the last sample";
    reader.request(60 * frame + 2);
    EXPECT_EQ(issued(), (std::vector<Command>{read})) << "a new uncovered time reads once";
    source().answerEnd();
    EXPECT_FALSE(reader.takeSample());
}

TEST_F(ReaderRuleTest, TimesWithoutACoveringSampleDoNotSeekInALoop) {
    // Before the first sample: the chain's first sample starts after the time and is shown.
    ASSERT_TRUE(reader.open(asset));
    reader.request(-second / 2);
    EXPECT_EQ(issued(), (std::vector<Command>{seek(-second / 2), read}));
    source().answer(0);
    EXPECT_TRUE(issued().empty());
    ASSERT_TRUE(reader.takeSample()) << "the first sample stands for a time before it";
    for (std::int64_t time = -second / 2; time < 0; time += frame / 2)
        reader.request(time);
    EXPECT_TRUE(issued().empty()) << "no seek while the time walks up to the first sample";
    reader.request(-second);
    EXPECT_EQ(issued(), (std::vector<Command>{seek(-second), read})) << "back before the last target seeks";
    source().answer(0);

    // Past the last sample: the seek's chain ends without a sample.
    reader.request(3 * second);
    EXPECT_EQ(issued(), (std::vector<Command>{seek(3 * second), read}));
    source().answerEnd();
    for (std::int64_t time = 3 * second; time < 6 * second; time += frame)
        reader.request(time);
    EXPECT_TRUE(issued().empty()) << "later times past the end seek no more";
    reader.request(2 * second);
    EXPECT_EQ(issued(), (std::vector<Command>{seek(2 * second), read})) << "a jump back seeks";
}

TEST_F(ReaderRuleTest, SampleOfAnEarlierOpenNeverBecomesAFrame) {
    ASSERT_TRUE(reader.open(asset));
    reader.request(frame);
    // What a late answer of the first file's worker would carry.
    SampleReaderCallback& callback = source().callback;
    const std::uint64_t oldGeneration = source().generation;
    issued();
    ASSERT_TRUE(reader.open(asset));
    auto late = std::make_shared<VideoSample>();
    late->time = 0;
    late->duration = 2 * frame;
    callback.onReadSample(oldGeneration, late);
    EXPECT_TRUE(issued().empty()) << "a stale answer issues nothing";
    EXPECT_FALSE(reader.takeSample());
    reader.requestFrame();
    EXPECT_EQ(issued(), (std::vector<Command>{seek(frame), read})) << "the requested time is kept and seeks";
    source().answer(frame);
    EXPECT_TRUE(reader.takeSample());
}

TEST_F(ReaderRuleTest, FailedOpenLeavesNothingToReadAndNamesAFileWithoutVideo) {
    foundation::testing::ConsoleRecorder console;
    nextStatus = OpenStatus::NoDecoder;
    EXPECT_FALSE(reader.open(asset));
    reader.request(frame);
    EXPECT_TRUE(issued().empty());
    nextStatus = OpenStatus::NoSource;
    EXPECT_FALSE(reader.open(asset));
    EXPECT_FALSE(reader.open(nullptr));
    console.deliverPending();
    ASSERT_EQ(console.messages.size(), 1u) << "a file that is not media at all says nothing here";
    EXPECT_EQ(console.messages[0].level, 2);
    EXPECT_EQ(console.messages[0].text, "No suitable decoder found for " + asset->getResolvedPath());
}

} // namespace
} // namespace quenlark::lumatrope
