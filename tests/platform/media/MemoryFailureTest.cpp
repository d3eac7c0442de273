// Memory running out on the threads that read and decode a clip: the picture pipeline's
// threads allocate nothing, and a reader's worker reports the failure and reads nothing
// more, while the process goes on.
#include "platform/media/FfmpegHandles.h"
#include "platform/media/MediaFile.h"
#include "platform/media/PicturePipeline.h"
#include "platform/media/ThreadedSampleReader.h"
#include "tests/platform/media/FailingAllocations.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quenlark::platform::media {
namespace {

using testing::FailingAllocations;
using testing::MediaFixtures;

TEST(MemoryFailureTest, ThePicturePipelinesThreadsAllocateNothing) {
    auto file = MediaFile::open(MediaFixtures::get().largeRamp("ProRes").string());
    ASSERT_TRUE(file);
    const AVStream* stream = file->getVideoStream();
    auto pipeline = PicturePipeline::open(*stream);
    if (!pipeline)
        GTEST_SKIP() << "one core: no threads for the pipeline";
    PacketHandle packet(av_packet_alloc());
    const FailingAllocations failing;
    for (std::int64_t number = 0; number < 6 && av_read_frame(file->getContext(), packet.get()) >= 0;) {
        if (packet->stream_index == stream->index) {
            pipeline->send(*packet, number);
            EXPECT_TRUE(pipeline->take(number)) << "picture " << number;
            ++number;
        }
        av_packet_unref(packet.get());
    }
}

// Answers recorded without allocating: the worker may have no memory left.
class QuietCallback : public SampleReaderCallback {
  public:
    void onReadSample(std::uint64_t, std::shared_ptr<VideoSample> sample) override {
        const std::lock_guard lock(mutex);
        ++(sample ? samples : empties);
        changed.notify_all();
    }
    void onStatus(std::uint64_t, OpenStatus status, glm::ivec2) override {
        const std::lock_guard lock(mutex);
        last = status;
        changed.notify_all();
    }

    // Waits until there are that many samples and empty answers and that status.
    bool waitFor(int wantedSamples, int wantedEmpties, OpenStatus wantedStatus) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return samples == wantedSamples && empties == wantedEmpties && last == wantedStatus;
        });
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    int samples = 0;
    int empties = 0;
    OpenStatus last = OpenStatus::Opening;
};

TEST(MemoryFailureTest, MemoryRunningOutOnAReadersWorkerEndsItsReadingNotTheProcess) {
    QuietCallback callback;
    auto opened = ThreadedSampleReader::openOnWorker(MediaFixtures::get().ramp("H.264").string(), callback);
    ASSERT_EQ(opened.status, OpenStatus::Opening);
    opened.reader->openSource(1);
    opened.reader->readSample(1);
    ASSERT_TRUE(callback.waitFor(1, 0, OpenStatus::Opened));
    {
        const FailingAllocations failing;
        opened.reader->readSample(1);
        EXPECT_TRUE(callback.waitFor(1, 1, OpenStatus::NoMemory));
    }
    opened.reader->readSample(1);
    EXPECT_TRUE(callback.waitFor(1, 2, OpenStatus::NoMemory)) << "nothing read once memory ran out";
}

} // namespace
} // namespace quenlark::platform::media
