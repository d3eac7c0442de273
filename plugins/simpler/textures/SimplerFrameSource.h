#pragma once

#include "render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quenlark::lumatrope {

class Nv12TexturePool;

// The decoded frames of one run of a video file, read one at a time on the render thread.
class SimplerFrameSource {
  public:
    virtual ~SimplerFrameSource() = default;

    // The next frame's picture, as it is kept, and its time in seconds from the start of
    // the stream; nothing for a frame that ends before the run, that cannot be uploaded, or
    // at the end of the stream.
    virtual std::shared_ptr<Texture> readFrame(float& time) = 0;
    // A frame later than the run's end has been read.
    virtual bool isDone() const = 0;
    // Moves the run's end later, to `end` (100-ns units): a source done with the earlier end
    // reads on when its last frame lies within the new one.
    virtual void extendRun(std::int64_t end) = 0;
    // Nothing more can be read.
    virtual bool isAtEndOfStream() const = 0;
    // Where frames are uploaded from now on, for sources that upload into planes; the
    // planes of expired frames are kept there for the next ones.
    virtual void uploadInto(std::shared_ptr<Nv12TexturePool>) {}
};

// Makes the source of a file's run from `start` to `end` (100-ns units); throws
// std::runtime_error when the file cannot be read.
using SimplerFrameSourceMaker = std::function<std::unique_ptr<SimplerFrameSource>(
    const std::string& path, std::int64_t start, std::int64_t end)>;

} // namespace quenlark::lumatrope
