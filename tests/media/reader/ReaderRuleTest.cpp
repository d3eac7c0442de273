// When the reader reads, seeks and keeps a sample, against a scripted source whose answers
// the test delivers by hand on its own thread.
#include "foundation/diagnostics/Console.h"
#include "media/reader/FfmpegVideoReader.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>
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
    char kind; // 'S' seek, 'A' seek abandoning the reads before it, 'R' read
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
Command abandoningSeek(std::int64_t time) {
    return {'A', time};
}

// How far each of the requests `play` made had left the newest picture shown since the clip
// last looped back to 0 (or since 0 itself, until one was shown).
std::vector<std::int64_t> lagsBehind(const std::vector<std::int64_t>& shown, std::int64_t tick,
                                     std::int64_t loop) {
    std::vector<std::int64_t> lags;
    std::int64_t newest = 0, previous = 0;
    for (int n = 0; n < int(shown.size()); ++n) {
        const std::int64_t now = loop ? n * tick % loop : n * tick;
        if (now < previous)
            newest = 0;
        previous = now;
        newest = std::max(newest, shown[n]);
        lags.push_back(now - newest);
    }
    return lags;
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
    void setCurrentPositionAbandoningReads(std::int64_t time, std::uint64_t commandGeneration) override {
        commands.push_back(abandoningSeek(time));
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
    // Opens, asks for `time`, answers the seek with the sample `at` and the read after it
    // with the next one, which `time` has not reached: one sample kept, one held.
    void openAndSettleAt(std::int64_t time, std::int64_t at) {
        ASSERT_TRUE(reader.open(asset));
        reader.request(time);
        source().answer(at);
        ASSERT_EQ(issued(), (std::vector<Command>{seek(time), read, read}));
        source().answer(at + frame);
        ASSERT_TRUE(issued().empty()) << "one sample ahead is enough";
        ASSERT_TRUE(reader.takeSample());
    }

    // Plays `requests` requests one `tick` of media time apart, from 0 and back to 0 each
    // `loop` when it is not 0, with a source that answers as a decoder in real time would:
    // the first read after a seek `pace.firstRead` after it was issued (its threads filling
    // up), each later one `pace.read` after the previous answer or its own issue; pictures
    // last `pace.picture`, and a seek lands on the one covering its time, decoding every
    // picture before it too where the clip is one group of pictures. Under a moment of load,
    // a read or seek issued from `load.from` until `load.until` takes `load.slowdown` times as
    // long. Answers come between requests. What each request showed: the time of the sample
    // taken then, or -1 when none.
    struct Load {
        std::int64_t from = 0;
        std::int64_t until = 0;
        std::int64_t slowdown = 1;
    };
    struct Pace {
        std::int64_t picture;
        std::int64_t firstRead;
        std::int64_t read;
        bool oneGroupOfPictures = false;
        Load load;
    };
    std::vector<std::int64_t> play(const Pace& pace, std::int64_t tick, int requests, std::int64_t loop = 0) {
        EXPECT_TRUE(reader.open(asset));
        std::int64_t next = 0;
        bool reading = false;
        std::int64_t answerAt = 0;
        bool seeking = false;
        std::int64_t seekCost = 0;
        const auto takeCommands = [&](std::int64_t now) {
            const std::int64_t slowdown =
                now >= pace.load.from && now < pace.load.until ? pace.load.slowdown : 1;
            for (const Command& command : issued()) {
                if (command.kind == 'A' && std::exchange(reading, false))
                    source().answerEnd();
                if (command.kind != 'R') {
                    seeksPlayed.push_back(now);
                    next = std::max<std::int64_t>(0, command.time / pace.picture);
                    seeking = true;
                    seekCost = pace.firstRead + (pace.oneGroupOfPictures ? next * pace.read : 0);
                } else {
                    reading = true;
                    answerAt = now + slowdown * (std::exchange(seeking, false) ? seekCost : pace.read);
                }
            }
        };
        std::vector<std::int64_t> shown;
        for (int n = 0; n < requests; ++n) {
            const std::int64_t now = n * tick;
            while (reading && answerAt <= now) {
                reading = false;
                const std::int64_t answeredAt = answerAt;
                source().answer(next++ * pace.picture, pace.picture);
                takeCommands(answeredAt);
            }
            reader.request(loop ? now % loop : now);
            takeCommands(now);
            const auto sample = reader.takeSample();
            shown.push_back(sample ? sample->time : -1);
        }
        return shown;
    }

    // When `play` issued each seek, in the requests' time.
    std::vector<std::int64_t> seeksPlayed;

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
    // Kept: [10 frames, 11 frames]; held: [11 frames, 12 frames].
    struct Case {
        const char* what;
        std::int64_t time;
        std::vector<Command> expected;
    };
    const std::int64_t kept = 10 * frame, held = 11 * frame, end = 12 * frame;
    const Case cases[] = {
        {"at the kept sample's start", kept, {}},
        {"just before the held sample", held - FfmpegVideoReader::dueTolerance - 1, {}},
        {"the held sample falls due", held - FfmpegVideoReader::dueTolerance, {read}},
        {"0.5 s after the held sample's end", end + second / 2, {read}},
        {"exactly 1 s after its end", end + second, {read}},
        {"1.5 s after its end", end + second * 3 / 2, {seek(end + second * 3 / 2), read}},
        {"at the kept sample's start, rounded down", kept - FfmpegVideoReader::dueTolerance, {}},
        {"just before the kept sample",
         kept - FfmpegVideoReader::dueTolerance - 1,
         {seek(kept - FfmpegVideoReader::dueTolerance - 1), read}},
        {"looped back to 0", 0, {seek(0), read}},
    };
    for (const auto& each : cases) {
        openAndSettleAt(kept + frame / 2, kept);
        reader.request(each.time);
        EXPECT_EQ(issued(), each.expected) << each.what;
    }
}

// A seek into a long file may take seconds; a loop back or a jump elsewhere does not wait for
// it, nor for a read under way, while playing on, or a step back of less than a second,
// does.
TEST_F(ReaderRuleTest, ARequestThatLeavesTheReadUnderWayBehindAbandonsItAndSeeksAtOnce) {
    struct Case {
        const char* what;
        // The target of the seek under way, or -1 for a read on from a settled chain.
        std::int64_t seekingTo;
        std::int64_t then;
        bool abandons;
        // Whether the abandoned read still brings a sample (it had read one before it could
        // give up) rather than nothing.
        bool abandonedBringsASample = false;
    };
    const std::int64_t kept = 100 * frame, held = 101 * frame;
    const Case cases[] = {
        {"a jump back during a long seek", 1794 * second / 10, 3 * second / 10, true},
        {"a jump back that still brings the sought sample", 1794 * second / 10, 60 * second, true, true},
        {"a jump more than a second ahead during a long seek", 10 * second, 12 * second, true},
        {"a loop back while reading on", -1, 0, true, true},
        {"a jump ahead while reading on", -1, 30 * second, true},
        {"playing on during a long seek", 10 * second, 10 * second + frame / 2, false},
        {"a jump less than a second ahead during a long seek", 10 * second, 10 * second + second / 2, false},
        {"a loop back less than a second before a long seek's target", 10 * second, 10 * second - second / 2,
         false},
        {"playing on while reading on", -1, held + frame / 2, false},
        {"a step back of less than a second while reading on", -1, held - second / 2, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        if (each.seekingTo >= 0) {
            ASSERT_TRUE(reader.open(asset));
            reader.request(each.seekingTo);
            ASSERT_EQ(issued(), (std::vector<Command>{seek(each.seekingTo), read}));
        } else {
            openAndSettleAt(kept + frame / 2, kept);
            reader.request(held);
            ASSERT_EQ(issued(), (std::vector<Command>{read}));
            ASSERT_EQ(reader.takeSample()->time, held);
        }
        reader.request(each.then);
        if (!each.abandons) {
            EXPECT_TRUE(issued().empty()) << "the read under way serves the time";
            continue;
        }
        EXPECT_EQ(issued(), (std::vector<Command>{abandoningSeek(each.then), read}));
        if (each.abandonedBringsASample)
            source().answer(each.seekingTo >= 0 ? each.seekingTo : held + frame);
        else
            source().answerEnd();
        EXPECT_TRUE(issued().empty()) << "the abandoned read's answer is dropped";
        EXPECT_FALSE(reader.takeSample()) << "nothing of the abandoned read is shown";
        source().answer(each.then);
        EXPECT_EQ(issued(), (std::vector<Command>{read})) << "the new chain reads on";
        const auto shown = reader.takeSample();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->time, each.then);
    }
}

TEST_F(ReaderRuleTest, KeepsTheNewestSampleNotAheadOfTheTimeAndHoldsOneAhead) {
    openAndSettleAt(frame / 2, 0);
    reader.request(5 * frame + frame / 2);
    EXPECT_EQ(issued(), (std::vector<Command>{read})) << "the held sample is due, the next is read";
    EXPECT_EQ(reader.takeSample()->time, frame);
    for (int n = 2; n <= 5; ++n) {
        source().answer(n * frame);
        EXPECT_EQ(issued(), (std::vector<Command>{read})) << "sample " << n << " is kept and the next read";
    }
    auto kept = reader.takeSample();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->time, 5 * frame) << "the newest of the late samples";
    EXPECT_FALSE(reader.takeSample()) << "taken once";
    source().answer(6 * frame);
    EXPECT_TRUE(issued().empty()) << "a sample ahead of the time is held and the chain waits";
    EXPECT_FALSE(reader.takeSample()) << "nothing ahead of the time is shown";
    reader.requestFrame();
    EXPECT_TRUE(issued().empty()) << "standing still reads nothing";
    reader.request(6 * frame);
    EXPECT_EQ(reader.takeSample()->time, 6 * frame) << "shown when the time reaches it";
    EXPECT_EQ(issued(), (std::vector<Command>{read}));
}

TEST_F(ReaderRuleTest, AfterTheEndNothingIsReadUntilASeek) {
    ASSERT_TRUE(reader.open(asset));
    reader.request(59 * frame);
    source().answer(59 * frame);
    EXPECT_EQ(issued(), (std::vector<Command>{seek(59 * frame), read, read}));
    source().answerEnd();
    EXPECT_TRUE(issued().empty()) << "a null sample ends the chain";
    for (std::int64_t time = 59 * frame; time < 60 * frame + second; time += frame / 2)
        reader.request(time);
    EXPECT_TRUE(issued().empty()) << "nothing is read after the end";
    EXPECT_EQ(reader.takeSample()->time, 59 * frame) << "the last sample stays shown";
    reader.request(58 * frame);
    EXPECT_EQ(issued(), (std::vector<Command>{seek(58 * frame), read})) << "a jump back seeks";
}

TEST_F(ReaderRuleTest, DecodingSlowerThanRealTimeShowsLatePicturesAndCatchesUp) {
    // 5 s of requests 60 times a second on 25 pictures a second decoded in 60 or 100 ms each.
    const std::int64_t tick = second / 60;
    for (const std::int64_t readTime : {second * 6 / 100, second / 10}) {
        SCOPED_TRACE(readTime);
        const auto shown = play({frame, readTime, readTime}, tick, 300);
        int pictures = 0;
        std::int64_t newest = -1;
        for (int n = 0; n < int(shown.size()); ++n) {
            const std::int64_t now = n * tick;
            if (shown[n] >= 0) {
                ++pictures;
                EXPECT_GT(shown[n], newest) << "request " << n << " shows a newer picture";
                EXPECT_LE(shown[n], now) << "request " << n << " shows nothing ahead of its time";
                newest = shown[n];
            }
            if (newest >= 0) {
                EXPECT_LE(now - newest, FfmpegVideoReader::readForwardWindow + 3 * readTime)
                    << "request " << n << " catches up";
            }
        }
        EXPECT_GE(pictures, int(5 * second / readTime) / 2)
            << "at least every other picture decoded is shown";
    }
}

TEST_F(ReaderRuleTest, ASeekToCatchUpThatCostsMoreThanItSkipsIsTriedAgainOnlyAfterLongerAndLongerWaits) {
    // One group of pictures read at 60 ms a picture of 40 ms: a seek decodes every picture
    // before its time, so no seek to catch up pays. 7 minutes of requests.
    const std::int64_t tick = second / 60, readTime = second * 6 / 100;
    const auto shown = play({frame, readTime, readTime, true}, tick, 7 * 60 * 60);
    const int firstRequests = int(16 * second / tick);
    EXPECT_EQ(std::count_if(seeksPlayed.begin(), seeksPlayed.end(),
                            [](std::int64_t at) { return at < 16 * second; }),
              2)
        << "in the first 16 s, the launch and one seek to catch up that landed further behind";
    EXPECT_GE(std::count_if(shown.begin(), shown.begin() + firstRequests,
                            [](std::int64_t time) { return time >= 0; }),
              8 * second / readTime)
        << "reading on shows the pictures decoded";
    // Each seek to catch up keeps the picture standing until a picture of the time it sought
    // shows; the share of the time until the next seek that it stands shrinks.
    ASSERT_GE(seeksPlayed.size(), 4u) << "seeks to catch up are tried again";
    const auto standing = [&](std::int64_t seekAt) {
        int n = int((seekAt + tick - 1) / tick);
        while (n < int(shown.size()) && shown[n] < seekAt - tick)
            ++n;
        return double(n * tick - seekAt);
    };
    double previousShare = 1;
    for (std::size_t k = 1; k + 1 < seeksPlayed.size(); ++k) {
        const double share = standing(seeksPlayed[k]) / double(seeksPlayed[k + 1] - seeksPlayed[k]);
        EXPECT_LE(share, previousShare * 3 / 4) << "seek " << k << " to catch up";
        previousShare = share;
    }
}

TEST_F(ReaderRuleTest, ACatchUpSlowedByAMomentOfLoadIsTriedAgainLater) {
    // A minute of a clip read in real time or a tenth slower (40 or 44 ms a picture of 40 ms).
    // From 5 s to 9 s, as while other clips launch beside it, it reads twenty times slower:
    // it falls behind, and its seek to catch up lands further behind.
    const std::int64_t tick = second / 60;
    for (const std::int64_t readTime : {frame, frame * 11 / 10}) {
        SCOPED_TRACE(readTime);
        const auto shown =
            play({frame, second / 10, readTime, false, {5 * second, 9 * second, 20}}, tick, 3600);
        const auto lags = lagsBehind(shown, tick, 0);
        EXPECT_LE(*std::max_element(lags.begin() + int(40 * second / tick), lags.end()),
                  FfmpegVideoReader::readForwardWindow + second / 2)
            << "in the last 20 s it has caught up again";
    }
}

TEST_F(ReaderRuleTest, ALoopBackToItsStartLetsTheClipCatchUpAgain) {
    // A 15 s loop read a fifth slower than real time (48 ms a picture of 40 ms), played three
    // times. From 5 s to 9 s it reads twenty times slower: its seek to catch up lands further
    // behind, and the clip reads on to the loop's end.
    const std::int64_t tick = second / 60, loop = 15 * second;
    const auto shown =
        play({frame, second / 10, frame * 12 / 10, false, {5 * second, 9 * second, 20}}, tick, 45 * 60, loop);
    const auto lags = lagsBehind(shown, tick, loop);
    EXPECT_LE(*std::max_element(lags.begin() + int(loop / tick) + 1, lags.end()),
              FfmpegVideoReader::readForwardWindow + second / 2)
        << "the later passes catch up";
}

TEST_F(ReaderRuleTest, ALaunchShowsItsFirstPictureAtOnceAndThenANewOneOnTimeForEachRequest) {
    // A 60 pictures a second clip asked for 60 times a second; the first picture after the
    // launch's seek takes a quarter of a second, each later one a quarter of a picture.
    const std::int64_t tick = second / 60;
    const auto shown = play({tick, 15 * tick, tick / 4}, tick, 120);
    for (int n = 0; n < 15; ++n)
        EXPECT_EQ(shown[n], -1) << "request " << n << ": nothing decoded yet";
    EXPECT_EQ(shown[15], 0) << "the first picture is shown as soon as it comes";
    for (int n = 16; n < int(shown.size()); ++n)
        EXPECT_GT(shown[n], shown[n - 1]) << "request " << n << " shows a newer picture";
    for (int n = 60; n < int(shown.size()); ++n)
        EXPECT_EQ(shown[n], n * tick) << "request " << n << " shows the picture of its time";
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
