#pragma once

#include "plugins/simpler/textures/SimplerFrameSource.h"

#include <memory>
#include <utility>

namespace quenlark::lumatrope {

class SimplerTextureBuffer;

// Decodes the first unbroken run of a buffer's wanted frames into it, a few frames per
// render frame.
class TextureLoader {
  public:
    // Throws std::runtime_error when the buffer's asset is not valid or the file cannot be
    // read.
    TextureLoader(SimplerTextureBuffer& buffer, const SimplerFrameSourceMaker& makeSource);

    // Decodes frames until 8 ms after the frame stamp (a budget all buffers share), or
    // until the end of the stream.
    void step();
    // Takes the wanted frames that have come to follow its run into the run.
    void extendRun();

    bool isDone() const { return source->isDone(); }
    bool isAtEndOfStream() const { return source->isAtEndOfStream(); }
    // The frame indices {first, last} it was made to decode.
    std::pair<int, int> getRun() const { return run; }

  private:
    SimplerTextureBuffer& buffer;
    std::pair<int, int> run;
    float fps = 0.0f;
    std::unique_ptr<SimplerFrameSource> source;
};

} // namespace quenlark::lumatrope
