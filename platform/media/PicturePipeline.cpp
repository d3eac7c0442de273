/*
 * Decodes stand-alone pictures in parallel: `open` makes one single-threaded decoder for each
 * borrowed thread and starts one worker on each. `send` makes an empty slot in `done` under the
 * caller's number and queues a reference to the packet. A worker takes the oldest job, records its
 * number in `decoding`, decodes outside the lock, and fills the slot only if the slot is still
 * there and no restart came meanwhile. `take` waits on the same mutex and condition until its
 * number is neither queued nor being decoded, then hands out the slot's picture.
 */
#include "platform/media/PicturePipeline.h"

#include <algorithm>
#include <system_error>

namespace quenlark::platform::media {

namespace {

CodecContextHandle openSingleThreaded(const AVStream& stream, const AVCodec& decoder,
                                      SharedPictureBuffers& buffers) {
    CodecContextHandle context(avcodec_alloc_context3(&decoder));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    context->pkt_timebase = stream.time_base;
    // Each decoder runs on one thread, so the parallelism comes only from running several decoders
    // at once.
    context->thread_count = 1;
    buffers.serve(*context);
    if (avcodec_open2(context.get(), &decoder, nullptr) < 0)
        return nullptr;
    return context;
}

} // namespace

std::unique_ptr<PicturePipeline> PicturePipeline::open(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (decoder == nullptr)
        return nullptr;
    auto threads = DecodingThreads::borrowFor(*stream.codecpar);
    // Fewer than two threads would gain nothing over decoding in the caller, so null leaves the
    // caller to decode alone.
    if (threads.count() < 2)
        return nullptr;
    std::unique_ptr<PicturePipeline> pipeline(new PicturePipeline(std::move(threads)));
    // The room is reserved so that `push_back` in `work` does not allocate, since each thread
    // holds at most one number.
    pipeline->decoding.reserve(std::size_t(pipeline->threads.count()));
    std::vector<CodecContextHandle> decoders;
    for (int each = 0; each < pipeline->threads.count(); ++each) {
        // Every decoder is opened before any thread starts, so a failure here leaves no worker to
        // stop.
        decoders.push_back(openSingleThreaded(stream, *decoder, pipeline->buffers));
        if (!decoders.back())
            return nullptr;
    }
    // If a later thread fails to start, returning destroys the pipeline, and its destructor stops
    // and joins the workers already running.
    try {
        for (auto& each : decoders)
            pipeline->workers.emplace_back(&PicturePipeline::work, pipeline.get(), std::move(each));
    } catch (const std::system_error&) {
        // The system has no thread left for it: the stream plays on without.
        return nullptr;
    }
    return pipeline;
}

PicturePipeline::PicturePipeline(DecodingThreads decodingThreads) : threads(std::move(decodingThreads)) {}

// Each thread finishes the picture it is decoding first.
PicturePipeline::~PicturePipeline() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    for (auto& worker : workers)
        worker.join();
}

// The picture's place is made here, so that the threads find it made: they allocate
// nothing, and memory running out can stop only the caller, who can tell.
void PicturePipeline::send(const AVPacket& packet, std::int64_t number) {
    PacketHandle reference(av_packet_clone(&packet));
    {
        const std::lock_guard lock(mutex);
        // The slot is made even when the clone fails, so `take` finds it empty and returns null,
        // as it would for a damaged packet.
        done.try_emplace(number);
        if (!reference)
            return;
        queued.push_back({number, std::move(reference)});
    }
    changed.notify_all();
}

FrameHandle PicturePipeline::take(std::int64_t number) {
    std::unique_lock lock(mutex);
    // A number that was never sent passes at once, finds no slot and gives null.
    changed.wait(lock, [&] {
        return std::ranges::none_of(queued, [&](const Job& job) { return job.number == number; }) &&
               std::ranges::find(decoding, number) == decoding.end();
    });
    const auto found = done.find(number);
    if (found == done.end())
        return nullptr;
    FrameHandle picture = std::move(found->second);
    // The erase includes the slot taken, so all smaller numbers still kept are dropped with it.
    done.erase(done.begin(), std::next(found));
    return picture;
}

void PicturePipeline::restart() {
    const std::lock_guard lock(mutex);
    // `decoding` is left as it is, because each worker removes its own number once it has
    // finished.
    ++generation;
    queued.clear();
    done.clear();
}

void PicturePipeline::work(CodecContextHandle codec) {
    std::unique_lock lock(mutex);
    for (;;) {
        // Stopping comes before queued work, so jobs still queued are never decoded.
        changed.wait(lock, [this] { return stopping || !queued.empty(); });
        if (stopping)
            return;
        Job job = std::move(queued.front());
        queued.pop_front();
        const std::uint64_t begun = generation;
        decoding.push_back(job.number);
        // The lock is released while decoding, so callers and other workers go on sending, taking
        // and decoding.
        lock.unlock();
        FrameHandle picture = decode(*codec, *job.packet);
        job.packet.reset();
        lock.lock();
        std::erase(decoding, job.number);
        // The slot may be gone, taken past or cleared by a restart, and after a restart it may
        // belong to a new packet under the same number.
        if (const auto place = done.find(job.number); place != done.end() && generation == begun)
            place->second = std::move(picture);
        changed.notify_all();
    }
}

FrameHandle PicturePipeline::decode(AVCodecContext& codec, const AVPacket& packet) {
    FrameHandle picture(av_frame_alloc());
    // Exactly one picture is taken per packet, so a packet that yields none right away gives null.
    if (!picture || avcodec_send_packet(&codec, &packet) < 0 ||
        avcodec_receive_frame(&codec, picture.get()) < 0)
        return nullptr;
    return picture;
}

} // namespace quenlark::platform::media
