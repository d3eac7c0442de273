#pragma once

#include "plugins/simpler/textures/SimplerFrameSource.h"

#include "media/convert/Nv12Converter.h"
#include "platform/media/VideoDecoder.h"

namespace quenlark::lumatrope {

// Decodes a video file's frames from `start` to `end` (100-ns units) on the caller's
// thread and turns each into an RGBA texture. Decoding starts at the key frame before
// `start`; the frames before it are skipped undelivered. Needs the GL context current.
class SimplerFrameReader : public SimplerFrameSource {
  public:
    // Throws std::runtime_error when the file cannot be opened for decoding.
    SimplerFrameReader(const std::string& path, std::int64_t start, std::int64_t end);

    std::shared_ptr<Texture> readFrame(float& time) override;
    bool isDone() const override { return done; }
    bool isAtEndOfStream() const override { return atEnd; }

  private:
    std::int64_t start;
    std::int64_t end;
    bool done = false;
    bool atEnd = false;
    std::unique_ptr<platform::media::VideoDecoder> decoder;
    Nv12Converter converter;
};

} // namespace quenlark::lumatrope
