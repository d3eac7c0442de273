// The reader on files made by the ffmpeg tool, converted on the headless context: every
// codec of the table plays the grey ramp at the right frames, times without a covering
// sample seek a bounded number of times, broken or vanishing files end cleanly, and a file
// that stalls while it opens holds up nothing but its own reader.
#include "media/backend/VideoBackend.h"
#include "media/reader/FfmpegVideoReader.h"
#include "platform/media/DecodingThreads.h"
#include "platform/media/MediaFile.h"
#include "platform/media/ThreadedSampleReader.h"
#include "platform/media/VideoDecoder.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/FailingThreadCreation.h"
#include "tests/platform/media/MediaFixtures.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

namespace quenlark::lumatrope {
namespace {

using platform::media::OpenStatus;
using platform::media::PictureForm;
using platform::media::SampleReaderCallback;
using platform::media::ThreadedSampleReader;
using platform::media::VideoDecoder;
using platform::media::testing::MediaFixtures;
using platform::media::testing::rampCodecs;
using platform::media::testing::rampLuma;

using namespace testing::media_time;

std::int64_t middleOf(int n) {
    return n * frame + frame / 2;
}

// Asks for `time` as a player does until the frame covering it comes, or one ahead of it:
// the pictures the reader shows on its way there are newer each time.
std::shared_ptr<Texture> frameReaching(FfmpegVideoReader& reader, std::int64_t time) {
    std::int64_t shown = -1;
    for (;;) {
        auto texture = testing::waitForFrame(reader, time);
        if (!texture || reader.getFrameTime() + reader.getFrameDuration() > time)
            return texture;
        EXPECT_GT(reader.getFrameTime(), shown) << "a picture on the way to " << time;
        shown = reader.getFrameTime();
    }
}

class ReaderEndToEndTest : public testing::GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        backend = VideoBackend::create(0);
    }

    std::unique_ptr<VideoBackend> backend;
};

TEST_F(ReaderEndToEndTest, EveryCodecOfTheTableShowsTheRequestedFrames) {
    // Forward frame by frame, a jump under a second, one over a second, back, to the end
    // and across the loop to the start.
    const int frames[] = {0, 1, 2, 3, 10, 40, 41, 5, 6, 57, 58, 59, 0, 1, 30};
    for (const auto& codec : rampCodecs()) {
        SCOPED_TRACE(codec.name);
        const auto path = MediaFixtures::get().ramp(codec.name);
        if (path.empty()) {
            ADD_FAILURE() << "the ffmpeg tool could not encode " << codec.name;
            continue;
        }
        auto asset = backend->getAsset({path.string()});
        ASSERT_TRUE(asset);
        FfmpegVideoReader reader;
        ASSERT_TRUE(reader.open(asset));
        for (int n : frames) {
            auto texture = frameReaching(reader, middleOf(n));
            ASSERT_TRUE(texture) << "frame " << n;
            EXPECT_EQ(reader.getFrameSize(), glm::ivec2(320, 240));
            EXPECT_EQ(reader.getFrameTime(), n * frame);
            EXPECT_LE(reader.getFrameTime() + reader.getFrameDuration(), 2'400'000 + (n + 1) * frame);
            const auto mean = testing::meanColour(texture);
            EXPECT_NEAR(testing::lumaOfGrey(mean.g), rampLuma(n), 2.0) << "frame " << n;
            EXPECT_NEAR(mean.r, mean.g, 2.0) << "frame " << n << " is grey";
            EXPECT_NEAR(mean.b, mean.g, 2.0) << "frame " << n << " is grey";
        }
    }
}

// A clip launched at its start whose file begins inside a group of pictures shows its first
// key frame at once, plays on from it, and shows it again for a time before it.
TEST_F(ReaderEndToEndTest, AFileBeginningInsideAGroupShowsItsFirstKeyFrameAtOnceAndPlaysOn) {
    constexpr int keyFrame = 25;
    const auto path = MediaFixtures::get().rampBeginningInsideAGroup();
    ASSERT_FALSE(path.empty()) << "the ffmpeg tool could not make it";
    FfmpegVideoReader reader;
    ASSERT_TRUE(reader.open(backend->getAsset({path.string()})));
    const auto expectFrame = [&](const std::shared_ptr<Texture>& texture, int n) {
        ASSERT_TRUE(texture) << "frame " << n;
        EXPECT_NEAR(testing::lumaOfGrey(testing::meanColour(texture).g), rampLuma(n), 2.0) << "frame " << n;
    };
    expectFrame(testing::waitForFrame(reader, 0), keyFrame);
    const std::int64_t keyTime = reader.getFrameTime();
    EXPECT_GT(keyTime, 0) << "the pictures before the key frame keep their times";
    for (int ahead : {1, 2, 3, 20, 30})
        expectFrame(frameReaching(reader, keyTime + middleOf(ahead)), keyFrame + ahead);
    expectFrame(testing::waitForFrame(reader, keyTime / 2), keyFrame);
    EXPECT_EQ(reader.getFrameTime(), keyTime);
}

// Counts the seeks the reader issues.
class SeekCountingReader : public platform::media::SampleReader {
  public:
    SeekCountingReader(std::unique_ptr<SampleReader> real, std::atomic<int>& seekCount)
        : inner(std::move(real)), seeks(seekCount) {}
    void setCurrentPosition(std::int64_t time, std::uint64_t generation) override {
        ++seeks;
        inner->setCurrentPosition(time, generation);
    }
    void readSample(std::uint64_t generation) override { inner->readSample(generation); }

  private:
    std::unique_ptr<SampleReader> inner;
    std::atomic<int>& seeks;
};

TEST_F(ReaderEndToEndTest, TimesWithoutACoveringSampleSeekABoundedNumberOfTimes) {
    std::atomic<int> seeks{0};
    FfmpegVideoReader reader([&](const std::string& path, SampleReaderCallback& callback) {
        auto opened = platform::media::ThreadedSampleReader::open(path, callback);
        if (opened.reader)
            opened.reader = std::make_unique<SeekCountingReader>(std::move(opened.reader), seeks);
        return opened;
    });
    ASSERT_TRUE(reader.open(backend->getAsset({MediaFixtures::get().ramp("H.264").string()})));
    struct Case {
        const char* what;
        std::int64_t from;
        int mostSeeks;
    };
    const Case cases[] = {
        {"before the first frame", -second, 1},
        {"past the last frame", 3 * second, 1},
        {"2 s after the only key frame", 2 * second, 1},
    };
    for (const auto& each : cases) {
        seeks = 0;
        // Half a second of ticks, 60 a second, the time walking on from `from`.
        for (int tick = 0; tick < 30; ++tick) {
            reader.request(each.from + tick * second / 60);
            reader.takeFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        EXPECT_LE(seeks, each.mostSeeks) << each.what;
        EXPECT_GE(seeks, 1) << each.what;
    }
}

TEST_F(ReaderEndToEndTest, FilesWithoutPlayableVideoGiveTheirConsoleErrorAndLeaveNothingRunning) {
    foundation::testing::ConsoleRecorder console;
    auto& fixtures = MediaFixtures::get();
    const int threadsBefore = testing::settledThreadCount();
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::string message;
    };
    const auto missing = fixtures.freshPath("missing.mp4");
    const Case cases[] = {
        {"missing", missing, "Failed to load movie\n" + missing.string()},
        {"zero length", fixtures.empty(), "Failed to load movie\n" + fixtures.empty().string()},
        {"text named .mp4", fixtures.textAsMp4(), "Failed to load movie\n" + fixtures.textAsMp4().string()},
        {"random bytes", fixtures.garbage(), "Failed to load movie\n" + fixtures.garbage().string()},
        {"cut in half", fixtures.cutInHalf(fixtures.ramp("H.264")),
         "Failed to load movie\n" + fixtures.cutInHalf(fixtures.ramp("H.264")).string()},
        {"65535 x 65535 header", fixtures.rawHeader(65535, 65535),
         "Failed to load movie\n" + fixtures.rawHeader(65535, 65535).string()},
        {"audio only", fixtures.audioOnly(),
         "No suitable decoder found for " + fixtures.audioOnly().string()},
        {"20000 x 100 header", fixtures.rawHeader(20000, 100),
         "No suitable decoder found for " + fixtures.rawHeader(20000, 100).string()},
    };
    for (const auto& each : cases) {
        FfmpegVideoReader reader;
        if (auto asset = backend->getAsset({each.path.string()})) {
            reader.open(asset);
            EXPECT_TRUE(testing::waitForFailure(reader)) << each.what;
            EXPECT_FALSE(testing::waitForFrame(reader, 0, std::chrono::milliseconds(50))) << each.what;
        }
        EXPECT_EQ(console.count(2, each.message), 1) << each.what;
    }
    EXPECT_LE(testing::waitForThreadCount(threadsBefore), threadsBefore);
}

// While one lives, FFmpeg refuses to allocate any block larger than `size` bytes.
class LargeAllocationsFail {
  public:
    explicit LargeAllocationsFail(std::size_t size) { av_max_alloc(size); }
    // FFmpeg's own bound.
    ~LargeAllocationsFail() { av_max_alloc(INT_MAX); }

    LargeAllocationsFail(const LargeAllocationsFail&) = delete;
    LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
};

ThreadedSampleReader::OpenedSource sourceOf(VideoDecoder::Opened opened) {
    const glm::ivec2 size = opened.decoder ? opened.decoder->getFrameSize() : glm::ivec2(0, 0);
    return {opened.status, std::move(opened.decoder), size};
}

// A decoder whose threads cannot start, or which gets no memory, as the worker opens it: the
// reader says what failed, not that there is no decoder, and the file is not taken for
// unreadable: opened again once threads and memory are back, it plays.
TEST_F(ReaderEndToEndTest, ADecoderWithoutThreadsOrMemoryIsReportedAndItsFilePlaysWhenOpenedAgain) {
    foundation::testing::ConsoleRecorder console;
    const std::string path = MediaFixtures::get().largeRamp("H.264").string();
    struct Case {
        const char* what;
        bool needsDecoderThreads;
        std::function<ThreadedSampleReader::OpenedSource()> openFailing;
        std::string message;
    };
    const Case cases[] = {
        {"no thread", true,
         [&] {
             const platform::media::testing::FailingThreadCreation noThreads;
             return sourceOf(VideoDecoder::open(path, PictureForm::AsDecoded));
         },
         "No thread left to read " + path},
        {"no memory", false,
         [&] {
             auto file = platform::media::MediaFile::open(path);
             const LargeAllocationsFail noLargeBlocks(64 * 1024);
             return sourceOf(VideoDecoder::open(std::move(file), PictureForm::AsDecoded));
         },
         "Out of memory reading " + path},
    };
    const bool decoderStartsThreads = [&] {
        const auto file = platform::media::MediaFile::open(path);
        return platform::media::DecodingThreads::borrowFor(*file->getVideoStream()->codecpar).count() > 1;
    }();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        if (each.needsDecoderThreads && !decoderStartsThreads)
            continue; // one core: the decoder starts no threads of its own
        bool failing = true;
        FfmpegVideoReader reader([&](const std::string& opened, SampleReaderCallback& callback) {
            if (!std::exchange(failing, false))
                return ThreadedSampleReader::openOnWorker(opened, callback);
            return platform::media::OpenedSampleReader{
                OpenStatus::Opening,
                std::make_unique<ThreadedSampleReader>(each.openFailing, callback),
                {0, 0}};
        });
        auto asset = backend->getAsset({path});
        ASSERT_TRUE(asset);
        ASSERT_TRUE(reader.open(asset));
        EXPECT_TRUE(testing::waitForFailure(reader));
        EXPECT_EQ(console.count(2, each.message), 1);
        EXPECT_EQ(console.count(2, "No suitable decoder found for " + path), 0);

        ASSERT_TRUE(reader.open(backend->getAsset({path})));
        EXPECT_TRUE(testing::waitForFrame(reader, middleOf(3))) << "opened again";
    }
}

TEST_F(ReaderEndToEndTest, FileDeletedOrOverwrittenWhilePlayingEndsWithoutACrash) {
    auto& fixtures = MediaFixtures::get();
    const int threadsBefore = testing::settledThreadCount();
    for (const bool overwrite : {false, true}) {
        const auto path = fixtures.freshPath("playing.mp4");
        std::filesystem::copy_file(fixtures.ramp("H.264"), path);
        {
            FfmpegVideoReader reader;
            ASSERT_TRUE(reader.open(backend->getAsset({path.string()})));
            ASSERT_TRUE(testing::waitForFrame(reader, middleOf(3)));
            if (overwrite)
                std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
            else
                std::filesystem::remove(path);
            // Play on, seek back and ahead: frames or none, but an answer to every request.
            for (int n : {4, 5, 30, 1, 50})
                testing::waitForFrame(reader, middleOf(n), std::chrono::milliseconds(200));
        }
        EXPECT_LE(testing::waitForThreadCount(threadsBefore), threadsBefore)
            << (overwrite ? "overwritten" : "deleted");
    }
}

// A clip whose file turns into a named pipe once its asset is made; the pipe's writer comes
// only when the test lets it (or, so that a reader that waits for it fails rather than
// hangs, after ten seconds). Opening the file blocks until then, as opening a file on a
// stalled network folder does. The writer then feeds it the ramp as a transport stream.
class LateFeed {
  public:
    LateFeed() : path(MediaFixtures::get().freshPath("late.ts")) {
        std::ofstream(path) << "stand-in";
        asset = std::make_shared<testing::LocatedAsset>(AssetKey{path.string()});
        std::filesystem::remove(path);
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        std::ifstream source(MediaFixtures::get().transportStreamRamp(), std::ios::binary);
        feeder = std::thread([this, bytes = std::string(std::istreambuf_iterator<char>(source), {})] {
            {
                std::unique_lock lock(mutex);
                if (!changed.wait_for(lock, std::chrono::seconds(10), [this] { return released; }))
                    waitedOut = true;
            }
            feed(bytes);
        });
    }
    ~LateFeed() {
        release();
        if (feeder.joinable())
            feeder.join();
    }

    void release() {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    // Whether the writer came of itself, not let by the test.
    bool cameUnasked() {
        const std::lock_guard lock(mutex);
        return waitedOut;
    }

    const std::filesystem::path path;
    std::shared_ptr<MovieAsset> asset;

  private:
    // Writes once a reader has the pipe open, for as long as one does.
    void feed(const std::string& bytes) {
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int pipe = -1;
        while ((pipe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (pipe < 0)
            return;
        ::fcntl(pipe, F_SETFL, 0);
        for (std::size_t written = 0; written < bytes.size();) {
            const ssize_t count = ::write(pipe, bytes.data() + written, bytes.size() - written);
            if (count <= 0)
                break;
            written += std::size_t(count);
        }
        ::close(pipe);
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool waitedOut = false;
    std::thread feeder;
};

TEST_F(ReaderEndToEndTest, AFileThatStallsWhileOpeningHoldsUpNothingAndPlaysOnceItComes) {
    LateFeed feed;
    FfmpegVideoReader reader;
    ASSERT_TRUE(reader.open(feed.asset));
    EXPECT_FALSE(feed.cameUnasked()) << "open waited for the file";
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(testing::waitForFrame(reader, middleOf(0), std::chrono::milliseconds(50)));

    feed.release();
    for (int n : {0, 3}) {
        auto texture = frameReaching(reader, middleOf(n));
        ASSERT_TRUE(texture) << "frame " << n;
        EXPECT_EQ(reader.getFrameTime(), n * frame);
        EXPECT_NEAR(testing::lumaOfGrey(testing::meanColour(texture).g), rampLuma(n), 2.0) << "frame " << n;
    }
    EXPECT_EQ(reader.getFrameSize(), glm::ivec2(320, 240));
}

} // namespace
} // namespace quenlark::lumatrope
