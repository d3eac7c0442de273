// The reader's worker thread: commands carried out in order, answers from the worker with
// the generation they were asked with, and nothing after the reader is gone.
#include "platform/media/ThreadedSampleReader.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlark::platform::media {
namespace {

using testing::MediaFixtures;

constexpr std::int64_t frameTime = mediaTimeUnitsPerSecond / testing::rampFramesPerSecond;

class RecordingCallback : public SampleReaderCallback {
  public:
    struct Answer {
        std::uint64_t generation;
        std::int64_t time; // -1 for no sample
        std::thread::id thread;
    };

    void onReadSample(std::uint64_t generation, std::shared_ptr<VideoSample> sample) override {
        const std::lock_guard lock(mutex);
        answers.push_back({generation, sample ? sample->time : -1, std::this_thread::get_id()});
        changed.notify_all();
    }

    std::vector<Answer> waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return answers.size() >= count; });
        return answers;
    }

    std::size_t count() {
        const std::lock_guard lock(mutex);
        return answers.size();
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Answer> answers;
};

TEST(ThreadedSampleReaderTest, CarriesOutCommandsInOrderOnItsWorker) {
    RecordingCallback callback;
    auto opened = ThreadedSampleReader::open(MediaFixtures::get().ramp("H.264").string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    EXPECT_EQ(opened.frameSize, glm::ivec2(320, 240));
    opened.reader->setCurrentPosition(40 * frameTime + 1, 7);
    opened.reader->readSample(7);
    opened.reader->readSample(8);
    opened.reader->setCurrentPosition(3 * frameTime, 9);
    opened.reader->readSample(9);
    opened.reader->setCurrentPosition(10 * mediaTimeUnitsPerSecond, 9);
    opened.reader->readSample(9);
    const auto answers = callback.waitFor(4);
    ASSERT_EQ(answers.size(), 4u);
    const std::int64_t times[] = {40 * frameTime, 41 * frameTime, 3 * frameTime, -1};
    const std::uint64_t generations[] = {7, 8, 9, 9};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(answers[i].time, times[i]) << i;
        EXPECT_EQ(answers[i].generation, generations[i]) << i;
        EXPECT_NE(answers[i].thread, std::this_thread::get_id()) << i;
    }
}

TEST(ThreadedSampleReaderTest, DestructionDropsQueuedCommandsAndWaitsForTheWorker) {
    RecordingCallback callback;
    auto opened = ThreadedSampleReader::open(MediaFixtures::get().ramp("H.264").string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opened);
    for (int i = 0; i < 200; ++i) {
        opened.reader->setCurrentPosition((i % 60) * frameTime, 1);
        opened.reader->readSample(1);
    }
    const auto started = std::chrono::steady_clock::now();
    opened.reader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    const std::size_t answered = callback.count();
    EXPECT_LT(answered, 200u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callback.count(), answered) << "no answer after the reader is gone";
}

} // namespace
} // namespace quenlark::platform::media
