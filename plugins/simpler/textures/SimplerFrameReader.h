#pragma once

#include "plugins/simpler/textures/SimplerFrameSource.h"

#include "platform/media/VideoDecoder.h"

namespace quenlark::lumatrope {

// Decodes a video file's frames from `start` to `end` (100-ns units) on the caller's
// thread and uploads each as it comes, as the two planes of an `Nv12Texture`: converted to
// RGBA only when drawn. Decoding starts at the key frame before `start`; the frames before
// it are skipped undelivered. Frames go into the planes of a pool where one is given. Needs
// the GL context current.
class SimplerFrameReader : public SimplerFrameSource {
  public:
    // Throws std::runtime_error when the file cannot be opened for decoding.
    SimplerFrameReader(const std::string& path, std::int64_t start, std::int64_t end);

    std::shared_ptr<Texture> readFrame(float& time) override;
    bool isDone() const override { return done; }
    void extendRun(std::int64_t runEnd) override;
    bool isAtEndOfStream() const override { return atEnd; }
    void uploadInto(std::shared_ptr<Nv12TexturePool> pool) override { planePool = std::move(pool); }

  private:
    std::int64_t start;
    std::int64_t end;
    // The time of the last frame read.
    std::int64_t lastTime = 0;
    bool done = false;
    bool atEnd = false;
    std::unique_ptr<platform::media::VideoDecoder> decoder;
    std::shared_ptr<Nv12TexturePool> planePool;
};

} // namespace quenlark::lumatrope
