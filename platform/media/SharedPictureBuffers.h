#pragma once

#include "platform/media/FfmpegHandles.h"

#include <array>
#include <cstddef>
#include <mutex>

namespace quenlark::platform::media {

// Picture memory for several single-threaded decoders of one stream, each on a thread of
// its own: a pool of buffers per plane that all of them draw from, so that the buffers held
// come to about the pictures alive at once rather than a pool's worth for every decoder, and
// a buffer given back is used again without the system mapping fresh memory for it. Large
// planes are laid on the system's large pages where it offers them. Not for a decoder with
// frame threads of FFmpeg's own: FFmpeg then gives memory taken from a caller back late and
// holds more of it. It must outlive the decoders it serves; their pictures may outlive it,
// each buffer keeping its pool alive.
class SharedPictureBuffers {
  public:
    SharedPictureBuffers() = default;
    ~SharedPictureBuffers();

    SharedPictureBuffers(const SharedPictureBuffers&) = delete;
    SharedPictureBuffers& operator=(const SharedPictureBuffers&) = delete;

    // Sets a decoder not yet opened to take its pictures' memory from here, where its codec
    // lets a caller give it; otherwise it keeps its own.
    void serve(AVCodecContext& context);

  private:
    static constexpr int planeAlignment = 64;

    struct Layout {
        int format = AV_PIX_FMT_NONE;
        int width = 0;
        int height = 0;
        std::array<int, 4> pitches{};
        std::array<std::size_t, 4> sizes{};
        bool operator==(const Layout&) const = default;
    };

    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    int fill(AVCodecContext& context, AVFrame& frame, int flags);
    static bool layoutFor(AVCodecContext& context, const AVFrame& frame, Layout& layout);
    bool usePools(const Layout& layout);
    void releasePools();

    std::mutex mutex;
    Layout current;
    std::array<AVBufferPool*, 4> pools{};
};

} // namespace quenlark::platform::media
