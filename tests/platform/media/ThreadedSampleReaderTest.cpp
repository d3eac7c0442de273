// The reader's worker thread: commands carried out in order, answers from the worker with
// the generation they were asked with, and nothing after the reader is gone.
#include "platform/media/ThreadedSampleReader.h"
#include "platform/media/DecodingThreads.h"
#include "platform/media/MediaFile.h"
#include "platform/media/RetiredThreads.h"
#include "tests/platform/media/FailingThreadCreation.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/platform/media/RampSamples.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;
using testing::rampFrameTime;

// Keeps every answer and status under one mutex and wakes waiters on one condition variable; each
// wait gives up after 20 seconds and returns whatever has arrived, so a reader that never answers
// fails the caller's size check instead of hanging the test.
class RecordingCallback : public SampleReaderCallback {
  public:
    struct Answer {
        std::uint64_t generation;
        std::int64_t time; // -1 for no sample
        std::thread::id thread;
    };

    // A null sample is stored as time -1, so the tests can tell an answer carrying nothing from a
    // sample at time 0.
    void onReadSample(std::uint64_t generation, std::shared_ptr<VideoSample> sample) override {
        const std::lock_guard lock(mutex);
        // The answering thread is recorded so the tests can check that answers come from the
        // worker, not from the thread that asked.
        answers.push_back({generation, sample ? sample->time : -1, std::this_thread::get_id()});
        changed.notify_all();
    }
    void onStatus(std::uint64_t generation, OpenStatus status, glm::ivec2 frameSize) override {
        const std::lock_guard lock(mutex);
        statuses.push_back({generation, status, frameSize});
        changed.notify_all();
    }

    struct Status {
        std::uint64_t generation;
        OpenStatus status;
        glm::ivec2 frameSize;
    };
    // Returns a copy of every status so far once at least one has arrived; after 20 seconds it
    // returns the vector as it stands, possibly empty, which the caller's ASSERT on its size then
    // catches.
    std::vector<Status> waitForStatus() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return !statuses.empty(); });
        return statuses;
    }
    std::size_t statusCount() {
        const std::lock_guard lock(mutex);
        return statuses.size();
    }

    // Returns all answers, which may be more than `count`; callers compare the size exactly, so an
    // extra answer fails the test too.
    std::vector<Answer> waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return answers.size() >= count; });
        return answers;
    }

    // A snapshot without waiting, taken twice some time apart to show that nothing arrived in
    // between.
    std::size_t count() {
        const std::lock_guard lock(mutex);
        return answers.size();
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Answer> answers;
    std::vector<Status> statuses;
};

// Opening on the worker returns Opening at once; the read queued before openSource is answered
// with nothing, which shows that commands run in the order they were queued, and the status
// carries the generation given to openSource (4), not the reads' generations.
TEST(ThreadedSampleReaderTest, OpensOnItsWorkerWhenAskedAndAnswersTheOutcome) {
    RecordingCallback callback;
    auto opened = ThreadedSampleReader::openOnWorker(MediaFixtures::get().ramp("H.264").string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opening);
    opened.reader->readSample(3);
    opened.reader->openSource(4);
    opened.reader->setCurrentPosition(2 * rampFrameTime, 5);
    opened.reader->readSample(5);
    const auto answers = callback.waitFor(2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].time, -1) << "nothing to read before the file is open";
    EXPECT_EQ(answers[1].time, 2 * rampFrameTime);
    const auto statuses = callback.waitForStatus();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].generation, 4u);
    EXPECT_EQ(statuses[0].status, OpenStatus::Opened);
    EXPECT_EQ(statuses[0].frameSize, glm::ivec2(320, 240));

    // A separate callback, so that this file's single status is not mixed with the first reader's.
    RecordingCallback refusing;
    auto tone = ThreadedSampleReader::openOnWorker(MediaFixtures::get().audioOnly().string(), refusing);
    tone.reader->openSource(1);
    // The second waitForStatus call returns at once, since the vector is no longer empty.
    ASSERT_EQ(refusing.waitForStatus().size(), 1u);
    EXPECT_EQ(refusing.waitForStatus()[0].status, OpenStatus::NoDecoder);
}

TEST(ThreadedSampleReaderTest, AReaderWithoutAThreadIsRefusedWithoutThrowing) {
    RecordingCallback callback;
    const auto path = MediaFixtures::get().ramp("H.264").string();
    // While `noThreads` is in scope, both ways of opening are expected to report NoThread and hand
    // back no worker, rather than throw.
    const testing::FailingThreadCreation noThreads;
    EXPECT_EQ(ThreadedSampleReader::openOnWorker(path, callback).status, OpenStatus::NoThread);
    EXPECT_EQ(ThreadedSampleReader::open(path, callback).status, OpenStatus::NoThread);
}

// Each answer carries the generation passed to its readSample, not the one given with the
// preceding setCurrentPosition: the read with 8 after a position set with 7 answers with 8.
TEST(ThreadedSampleReaderTest, CarriesOutCommandsInOrderOnItsWorker) {
    RecordingCallback callback;
    auto opened = ThreadedSampleReader::open(MediaFixtures::get().ramp("H.264").string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    EXPECT_EQ(opened.frameSize, glm::ivec2(320, 240));
    // One unit past frame 40's start still gives frame 40, the last frame starting at or before
    // the time; the following read gives 41.
    opened.reader->setCurrentPosition(40 * rampFrameTime + 1, 7);
    opened.reader->readSample(7);
    opened.reader->readSample(8);
    opened.reader->setCurrentPosition(3 * rampFrameTime, 9);
    opened.reader->readSample(9);
    // Ten seconds is past the end of the 2.4-second ramp, so that read answers with nothing (-1).
    opened.reader->setCurrentPosition(10 * mediaTimeUnitsPerSecond, 9);
    opened.reader->readSample(9);
    const auto answers = callback.waitFor(4);
    ASSERT_EQ(answers.size(), 4u);
    const std::int64_t times[] = {40 * rampFrameTime, 41 * rampFrameTime, 3 * rampFrameTime, -1};
    const std::uint64_t generations[] = {7, 8, 9, 9};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(answers[i].time, times[i]) << i;
        EXPECT_EQ(answers[i].generation, generations[i]) << i;
        EXPECT_NE(answers[i].thread, std::this_thread::get_id()) << i;
    }
}

// Holds its first answer until the test is about to destroy the reader, so that every other
// command is still queued then.
class HoldingCallback : public RecordingCallback {
  public:
    // Blocks the worker inside its first answer until release(); every later answer passes
    // straight through, since `destroying` stays true once set.
    void onReadSample(std::uint64_t generation, std::shared_ptr<VideoSample> sample) override {
        {
            std::unique_lock lock(holdMutex);
            released.wait_for(lock, std::chrono::seconds(20), [this] { return destroying; });
        }
        RecordingCallback::onReadSample(generation, std::move(sample));
    }
    void release() {
        {
            const std::lock_guard lock(holdMutex);
            destroying = true;
        }
        released.notify_all();
    }

  private:
    std::mutex holdMutex;
    std::condition_variable released;
    bool destroying = false;
};

// The 200 pairs of commands are queued while the worker is held in its first answer; release comes
// just before the reset, so the worker may answer a few before destruction, hence the allowance of
// fewer than 10 rather than exactly one.
TEST(ThreadedSampleReaderTest, DestructionDropsQueuedCommandsAndNothingAnswersAfterIt) {
    HoldingCallback callback;
    auto opened = ThreadedSampleReader::open(MediaFixtures::get().ramp("H.264").string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    for (int i = 0; i < 200; ++i) {
        opened.reader->setCurrentPosition((i % 60) * rampFrameTime, 1);
        opened.reader->readSample(1);
    }
    callback.release();
    const auto started = std::chrono::steady_clock::now();
    opened.reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    const std::size_t answered = callback.count();
    EXPECT_LT(answered, 10u) << "the queued commands were dropped";
    // The 50 ms pause gives a worker that kept running time to deliver a late answer, which the
    // equal count would then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callback.count(), answered) << "no answer after the reader is gone";
}

// Feeds the first half of a transport stream through a named pipe and keeps it open, so that
// a read past that half blocks until the feed is closed.
class StalledPipe {
  public:
    // If mkfifo fails, no feeder is started and the test's open fails its ASSERT instead of
    // waiting on a pipe nobody writes.
    StalledPipe() : path(MediaFixtures::get().freshPath("stalled.ts")) {
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        std::ifstream source(MediaFixtures::get().transportStreamRamp(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        // `half` is captured by value, so the bytes live in the thread and not in the
        // constructor's locals; opening the pipe for writing blocks until the reader opens it, and
        // the write end stays open until close() or 20 seconds, so reads past the half block
        // instead of seeing the end of the file.
        feeder = std::thread([this, half = bytes.substr(0, bytes.size() / 2)] {
            std::ofstream pipe(path, std::ios::binary);
            pipe << half << std::flush;
            std::unique_lock lock(mutex);
            closeAsked.wait_for(lock, std::chrono::seconds(20), [this] { return closing; });
        });
    }
    // close() comes first so that the feeder stops waiting; joining before that would wait up to
    // 20 seconds.
    ~StalledPipe() {
        close();
        if (feeder.joinable())
            feeder.join();
    }

    void close() {
        {
            const std::lock_guard lock(mutex);
            closing = true;
        }
        closeAsked.notify_all();
    }

    const std::filesystem::path path;

  private:
    std::mutex mutex;
    std::condition_variable closeAsked;
    bool closing = false;
    std::thread feeder;
};

// More reads are queued than the half file can answer, so the worker is left blocked in a read of
// the pipe when the reader is reset.
TEST(ThreadedSampleReaderTest, DestructionDoesNotWaitForABlockedReadAndTheWorkerEndsWhenItReturns) {
    StalledPipe pipe;
    RecordingCallback callback;
    auto opened = ThreadedSampleReader::open(pipe.path.string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    for (int i = 0; i < testing::rampFrames; ++i)
        opened.reader->readSample(1);
    ASSERT_GE(callback.waitFor(1).size(), 1u);

    const auto started = std::chrono::steady_clock::now();
    opened.reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    const std::size_t answered = callback.count();
    EXPECT_LT(answered, std::size_t(testing::rampFrames)) << "the worker was still reading the first half";

    // Closing the feed ends the blocked read; RetiredThreads::joinWithin is then expected to
    // return 0 once the worker has ended.
    pipe.close();
    EXPECT_EQ(RetiredThreads::joinWithin(std::chrono::seconds(10)), 0u)
        << "the worker ended once its read returned";
    EXPECT_EQ(callback.count(), answered) << "no answer after the reader is gone";
}

// What a StalledSource has been through, kept by the test beyond the source's life.
class StallRecord {
  public:
    // Steps are kept as a set, so `has` and `waitFor` tell only whether a step happened, not how
    // often or in what order.
    enum Step { ReadBegun, ReadReturned, Destroyed };

    void mark(Step step) {
        {
            const std::lock_guard lock(mutex);
            steps.insert(step);
            if (step == Destroyed)
                destroyedOn = std::this_thread::get_id();
        }
        changed.notify_all();
    }
    bool has(Step step) {
        const std::lock_guard lock(mutex);
        return steps.contains(step);
    }
    // Returns false if the step has not been marked within `limit`, which the callers ASSERT on.
    bool waitFor(Step step, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return steps.contains(step); });
    }
    std::thread::id destroyingThread() {
        const std::lock_guard lock(mutex);
        return destroyedOn;
    }
    // Lets the blocked read return.
    void release() {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    // Blocks until released or, so that a reader that waits for it fails rather than hangs,
    // until `limit` has passed.
    void block(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, limit, [this] { return released; });
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    std::set<Step> steps;
    bool released = false;
    std::thread::id destroyedOn;
};

// A source whose every read blocks until the test releases it, ignoring the cancel flag, as
// a read from a stalled network folder does.
class StalledSource : public SampleSource {
  public:
    explicit StalledSource(std::shared_ptr<StallRecord> stallRecord) : record(std::move(stallRecord)) {}
    // Marking on destruction lets the test see when, and on which thread, the source is let go.
    ~StalledSource() override { record->mark(StallRecord::Destroyed); }

    std::unique_ptr<VideoSample> readNext() override {
        record->mark(StallRecord::ReadBegun);
        // Eight seconds is below the 10-second waits in the test, so a reader that waits for this
        // read still lets the test finish.
        record->block(std::chrono::seconds(8));
        record->mark(StallRecord::ReadReturned);
        return nullptr;
    }
    void seek(std::int64_t) override {}
    // The cancel flag is ignored, so only release() ends a read.
    void setCancelFlag(const std::atomic<bool>*) override {}

  private:
    std::shared_ptr<StallRecord> record;
};

// Two reads are queued but the first blocks; the test expects the reset to return within 2 s with
// the source still alive, the source to be destroyed only after the release and on another thread,
// and no answer at all, not even the blocked read's empty one.
TEST(ThreadedSampleReaderTest, DestructionReturnsWhileAReadIsBlockedAndTheWorkerClosesTheSourceAfterIt) {
    const auto record = std::make_shared<StallRecord>();
    RecordingCallback callback;
    auto reader = std::make_unique<ThreadedSampleReader>(std::make_unique<StalledSource>(record), callback);
    reader->readSample(1);
    reader->readSample(2);
    ASSERT_TRUE(record->waitFor(StallRecord::ReadBegun));

    const auto started = std::chrono::steady_clock::now();
    reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(record->has(StallRecord::ReadReturned)) << "destruction waited for the blocked read";
    EXPECT_FALSE(record->has(StallRecord::Destroyed));

    record->release();
    ASSERT_TRUE(record->waitFor(StallRecord::Destroyed)) << "the worker closes its source after the read";
    EXPECT_NE(record->destroyingThread(), std::this_thread::get_id());
    EXPECT_EQ(RetiredThreads::joinWithin(std::chrono::seconds(10)), 0u)
        << "the worker ended once its read returned";
    EXPECT_EQ(callback.count(), 0u) << "no answer after the reader is gone";
}

// A source whose read after a seek to `slowTime` runs until it is cancelled (a long seek into
// a file), and whose other reads answer at once with the sample at the time sought, or with
// nothing while cancelled, as a decoder does. It logs the seeks and reads it carries out.
class SlowSeekSource : public SampleSource {
  public:
    // 179 seconds, a time far from every other target used with this source.
    static constexpr std::int64_t slowTime = 179 * mediaTimeUnitsPerSecond;

    SlowSeekSource(std::shared_ptr<StallRecord> stallRecord, std::shared_ptr<std::string> commandLog)
        : record(std::move(stallRecord)), log(std::move(commandLog)) {}

    std::unique_ptr<VideoSample> readNext() override {
        // The log is written before the cancel check, so even a read refused as cancelled shows as
        // 'R'.
        log->push_back('R');
        if (cancelled())
            return nullptr;
        if (target == slowTime) {
            record->mark(StallRecord::ReadBegun);
            // Bounded, so that a reader that never cancels fails rather than hangs.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!cancelled() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // ReadReturned is marked only when cancellation ended the wait, not the time limit, so
            // the test's has(ReadReturned) shows the read was cancelled.
            if (cancelled())
                record->mark(StallRecord::ReadReturned);
            return nullptr;
        }
        auto sample = std::make_unique<VideoSample>();
        sample->time = target;
        return sample;
    }
    // The next uncancelled read returns a sample at exactly this time, unless it is slowTime.
    void seek(std::int64_t time) override {
        log->push_back('S');
        target = time;
    }
    void setCancelFlag(const std::atomic<bool>* flag) override { cancelFlag = flag; }

  private:
    // No flag set means never cancelled.
    bool cancelled() const { return cancelFlag != nullptr && cancelFlag->load(); }

    std::shared_ptr<StallRecord> record;
    // Written on the worker, read once it has ended.
    std::shared_ptr<std::string> log;
    const std::atomic<bool>* cancelFlag = nullptr;
    std::int64_t target = 0;
};

// Queued: seek to slowTime, read, read, seek a frame later, read; the first read stalls until
// cancelled, and the abandoning seek is expected to drop the second read, the second seek and the
// third read, so the log holds "SRSR" and the three reads before the seek are each answered with
// nothing.
TEST(ThreadedSampleReaderTest, ASeekAbandoningReadsEndsTheReadUnderWayAndSkipsTheCommandsBeforeIt) {
    const auto record = std::make_shared<StallRecord>();
    RecordingCallback callback;
    const auto log = std::make_shared<std::string>();
    auto reader =
        std::make_unique<ThreadedSampleReader>(std::make_unique<SlowSeekSource>(record, log), callback);
    reader->setCurrentPosition(SlowSeekSource::slowTime, 1);
    reader->readSample(1);
    reader->readSample(1);
    reader->setCurrentPosition(SlowSeekSource::slowTime + rampFrameTime, 1);
    reader->readSample(1);
    ASSERT_TRUE(record->waitFor(StallRecord::ReadBegun));

    // 0.3 seconds, a time the source answers at once, so the last answer equals it exactly.
    const std::int64_t wanted = 3 * mediaTimeUnitsPerSecond / 10;
    reader->setCurrentPositionAbandoningReads(wanted, 1);
    reader->readSample(1);
    const auto answers = callback.waitFor(4);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(record->has(StallRecord::ReadReturned)) << "the read under way gave up";
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(answers[i].time, -1) << "each abandoned read is answered with nothing: " << i;
    EXPECT_EQ(answers[3].time, wanted) << "the read after the seek is not cancelled";
    // The log is written on the worker, so it is read only after the reset and the join.
    reader.reset();
    EXPECT_EQ(RetiredThreads::joinWithin(std::chrono::seconds(10)), 0u);
    EXPECT_EQ(*log, "SRSR") << "the abandoned commands never reached the source";
}

// A source that only records the thread it is closed on.
class ClosingSource : public SampleSource {
  public:
    explicit ClosingSource(std::shared_ptr<StallRecord> stallRecord) : record(std::move(stallRecord)) {}
    ~ClosingSource() override { record->mark(StallRecord::Destroyed); }

    std::unique_ptr<VideoSample> readNext() override { return nullptr; }
    void seek(std::int64_t) override {}
    void setCancelFlag(const std::atomic<bool>*) override {}

  private:
    std::shared_ptr<StallRecord> record;
};

// However quickly the idle worker ends, the owner never holds the last of what it shares
// with it, and so never closes the source (a decoder's teardown) itself.
TEST(ThreadedSampleReaderTest, TheSourceIsClosedOnTheWorkerEvenWhenItEndsFirst) {
    // 500 rounds vary the timing between the worker going idle and the owner's reset; each round
    // checks that the source was destroyed on a thread other than the test's.
    for (int round = 0; round < 500; ++round) {
        const auto record = std::make_shared<StallRecord>();
        RecordingCallback callback;
        auto reader =
            std::make_unique<ThreadedSampleReader>(std::make_unique<ClosingSource>(record), callback);
        reader->readSample(1);
        ASSERT_EQ(callback.waitFor(1).size(), 1u);
        reader.reset();
        ASSERT_TRUE(record->waitFor(StallRecord::Destroyed));
        ASSERT_NE(record->destroyingThread(), std::this_thread::get_id()) << "round " << round;
    }
    EXPECT_EQ(RetiredThreads::joinWithin(std::chrono::seconds(10)), 0u);
}

// A stalled source that borrows decoding threads for a 4K stream before its read blocks, as
// a decoder does.
class BorrowingStalledSource : public StalledSource {
  public:
    using StalledSource::StalledSource;

    // Borrows decoding threads for a 3840 by 2160 stream before blocking, so threads are lent
    // while the read stalls.
    std::unique_ptr<VideoSample> readNext() override {
        AVCodecParameters stream{};
        stream.width = 3840;
        stream.height = 2160;
        threads = DecodingThreads::borrowFor(stream);
        return StalledSource::readNext();
    }

  private:
    // Held for the source's life; the test expects the lent count back to its start at the
    // reader's reset, before this member is destroyed, and not lowered again when it is.
    DecodingThreads threads;
};

TEST(ThreadedSampleReaderTest, RetiringGivesTheDecodingThreadsBackWhileAReadIsBlocked) {
    const int lentBefore = DecodingThreads::lent();
    const auto record = std::make_shared<StallRecord>();
    RecordingCallback callback;
    auto reader =
        std::make_unique<ThreadedSampleReader>(std::make_unique<BorrowingStalledSource>(record), callback);
    reader->readSample(1);
    ASSERT_TRUE(record->waitFor(StallRecord::ReadBegun));
    // If nothing was lent, the read is released first so the worker does not sit blocked for 8
    // seconds after the skip.
    if (DecodingThreads::lent() == lentBefore) {
        record->release();
        GTEST_SKIP() << "one core: no decoder borrows threads";
    }

    reader.reset();
    EXPECT_EQ(DecodingThreads::lent(), lentBefore) << "given back while the read still blocks";
    record->release();
    ASSERT_TRUE(record->waitFor(StallRecord::Destroyed));
    EXPECT_EQ(RetiredThreads::joinWithin(std::chrono::seconds(10)), 0u);
    EXPECT_EQ(DecodingThreads::lent(), lentBefore) << "given back once";
}

} // namespace
} // namespace quenlark::platform::media
