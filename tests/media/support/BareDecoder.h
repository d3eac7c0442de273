#pragma once

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace quenlark::lumatrope::testing {

// Bare FFmpeg, the baseline of the benchmarks: the file's best video stream decoded with
// one thread unless told otherwise (0: as many as FFmpeg chooses, frame or slice threads,
// as its command-line tool does), nothing converted.
class BareDecoder {
  public:
    explicit BareDecoder(const std::string& path, int threadCount = 1);
    ~BareDecoder();
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    // The next picture's time in 100-ns units from the stream's start, or -1 at the end.
    std::int64_t next();
    // Seeks to the key frame before `time` and decodes up to the picture covering it.
    void seekTo(std::int64_t time, std::int64_t frameDuration);

  private:
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

} // namespace quenlark::lumatrope::testing
