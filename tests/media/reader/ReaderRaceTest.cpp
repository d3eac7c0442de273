// The reader's requests racing the answers of a source that answers on a thread of its own
// as fast as it can, jumping back and forth between two distant times.
#include "media/reader/FfmpegVideoReader.h"
#include "platform/media/MediaFile.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace quenlark::lumatrope {
namespace {

using platform::media::OpenedSampleReader;
using platform::media::OpenStatus;
using platform::media::SampleReaderCallback;
using platform::media::VideoSample;

constexpr std::int64_t period = quenlark::platform::media::mediaTimeUnitsPerSecond / 25;

// Sample n starts at n periods and lasts half of one: a seek to a time between two samples
// lands on the later one. Answers come from the source's own thread the moment a command
// is queued.
class RacingSource : public platform::media::SampleReader {
  public:
    explicit RacingSource(SampleReaderCallback& readerCallback)
        : callback(readerCallback), answerer([this] { answerAll(); }) {}
    ~RacingSource() override {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        answerer.join();
    }

    void setCurrentPosition(std::int64_t time, std::uint64_t generation) override {
        queue({true, time, generation});
    }
    void readSample(std::uint64_t generation) override { queue({false, 0, generation}); }

    // True when nothing is queued or being answered.
    bool idle() {
        const std::lock_guard lock(mutex);
        return commands.empty() && !answering;
    }
    // The seek targets since the last call.
    std::vector<std::int64_t> takeSeeks() {
        const std::lock_guard lock(mutex);
        return std::exchange(seeks, {});
    }

  private:
    struct Command {
        bool seek;
        std::int64_t time;
        std::uint64_t generation;
    };

    void queue(Command command) {
        {
            const std::lock_guard lock(mutex);
            commands.push_back(command);
            if (command.seek)
                seeks.push_back(command.time);
        }
        changed.notify_all();
    }

    void answerAll() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || !commands.empty(); });
            if (stopping)
                return;
            const Command command = commands.front();
            commands.pop_front();
            if (command.seek) {
                next = std::max<std::int64_t>(0, (command.time + period - 1) / period);
                continue;
            }
            auto sample = std::make_shared<VideoSample>();
            sample->time = next++ * period;
            sample->duration = period / 2;
            answering = true;
            lock.unlock();
            callback.onReadSample(command.generation, std::move(sample));
            lock.lock();
            answering = false;
        }
    }

    SampleReaderCallback& callback;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Command> commands;
    std::vector<std::int64_t> seeks;
    std::int64_t next = 0;
    bool answering = false;
    bool stopping = false;
    std::thread answerer;
};

// Asks for `time` until the source has nothing left to answer and the request issues
// nothing more; the last sample taken meanwhile.
std::shared_ptr<VideoSample> settleAt(FfmpegVideoReader& reader, RacingSource& source, std::int64_t time) {
    std::shared_ptr<VideoSample> last;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
        reader.request(time);
        if (auto taken = reader.takeSample())
            last = std::move(taken);
        if (source.idle()) {
            reader.request(time);
            if (source.idle())
                break;
        }
        std::this_thread::yield();
    }
    if (auto taken = reader.takeSample())
        last = std::move(taken);
    return last;
}

TEST(ReaderRaceTest, AJumpBackWhileAnAnswerIsHandledSeeksOnceAndShowsTheSampleAfterIt) {
    foundation::testing::TemporaryFolder folder;
    std::ofstream(folder / "clip.mov") << "movie";
    RacingSource* source = nullptr;
    FfmpegVideoReader reader([&](const std::string&, SampleReaderCallback& callback) {
        auto made = std::make_unique<RacingSource>(callback);
        source = made.get();
        return OpenedSampleReader{OpenStatus::Opened, std::move(made), {320, 240}};
    });
    ASSERT_TRUE(
        reader.open(std::make_shared<testing::LocatedAsset>(AssetKey{(folder / "clip.mov").string()})));

    // Both between two samples, and far enough apart that each jump seeks.
    const std::int64_t late = 100 * period + 3 * period / 4, early = 10 * period + 3 * period / 4;
    std::mt19937 random(3);
    int repeatedSeeks = 0, wrongFrames = 0;
    for (int jump = 0; jump < 3000; ++jump) {
        reader.request(late);
        // A few hundred nanoseconds at most, so that the next request meets the answer anywhere
        // on its way.
        std::atomic<int> spin = static_cast<int>(random() % 400);
        while (spin.fetch_sub(1, std::memory_order_relaxed) > 0) {
        }
        source->takeSeeks();
        const auto shown = settleAt(reader, *source, early);
        const auto seeks = source->takeSeeks();
        repeatedSeeks += seeks.size() != 1 ? 1 : 0;
        wrongFrames += !shown || shown->time != 11 * period ? 1 : 0;
    }
    EXPECT_EQ(repeatedSeeks, 0) << "jumps back that took the late answer for the first after their seek";
    EXPECT_EQ(wrongFrames, 0);
}

} // namespace
} // namespace quenlark::lumatrope
