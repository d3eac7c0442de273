#pragma once

#include "platform/media/DecodingThreads.h"
#include "platform/media/FfmpegHandles.h"
#include "platform/media/SharedPictureBuffers.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quenlark::platform::media {

// Decodes pictures of a stream whose pictures all stand alone several at once while the
// stream plays forward: each thread of its own decodes whole pictures with a decoder of its
// own. Packets go in ahead of time, each under a number of the caller's; the picture of a
// number is taken when wanted. Going elsewhere in the stream, the caller restarts it:
// packets not yet begun are dropped, and pictures being decoded are dropped once done, not
// waited for.
class PicturePipeline {
  public:
    // Null where the stream's pictures are too small for threads, the shared bound has none
    // left, or the codec does not open.
    static std::unique_ptr<PicturePipeline> open(const AVStream& stream);
    ~PicturePipeline();

    PicturePipeline(const PicturePipeline&) = delete;
    PicturePipeline& operator=(const PicturePipeline&) = delete;

    // Packets to keep sent ahead of the picture wanted next: one for each thread.
    int getDepth() const { return int(workers.size()); }
    // Queues a reference to the packet under `number`, larger than any sent before.
    void send(const AVPacket& packet, std::int64_t number);
    // The picture of the packet sent under `number`, waiting for it; empty when that packet
    // gave none (a damaged one) or none was sent under it. Pictures of smaller numbers still
    // kept are dropped.
    FrameHandle take(std::int64_t number);
    // Forgets everything sent.
    void restart();

  private:
    struct Job {
        std::int64_t number = 0;
        PacketHandle packet;
    };

    explicit PicturePipeline(DecodingThreads decodingThreads);
    void work(CodecContextHandle codec);
    static FrameHandle decode(AVCodecContext& codec, const AVPacket& packet);

    DecodingThreads threads;
    // Where every thread's decoder takes its pictures' memory.
    SharedPictureBuffers buffers;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queued;
    // Numbers being decoded (room for one a thread, made at the start), and the places of
    // the pictures sent: empty until done, and for a damaged one.
    std::vector<std::int64_t> decoding;
    std::map<std::int64_t, FrameHandle> done;
    // Counts restarts: a picture begun before the last one is dropped when done.
    std::uint64_t generation = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

} // namespace quenlark::platform::media
