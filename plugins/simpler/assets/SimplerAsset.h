#pragma once

#include <memory>
#include <string>
#include <utility>

namespace quenlark::lumatrope {

// The media file a sampler plays: where it is, whether it could be opened, and its timing.
// Only probes the file; frames are decoded by the texture supply.
class SimplerAsset {
  public:
    virtual ~SimplerAsset() = default;

    virtual std::string getPath() const = 0;
    // The file was opened and probed.
    virtual bool isValid() const = 0;
    virtual float getFps() const = 0;
    virtual int getFrameCount() const = 0;
    // Seconds.
    virtual double getDuration() const = 0;
    virtual bool providesNoFrames() const = 0;
    virtual bool isStill() const = 0;
};

// A still image (JPEG, PNG or SVG) for a sampler when the path names one, else a video file
// probed now. Throws what the video asset's constructor throws.
std::shared_ptr<SimplerAsset> createSimplerAsset(const std::string& path);

// The frames of `region` {first, end exclusive} that a file of `frameCount` frames has,
// from frame 0 on; empty (end equal to first) when it has none of them.
std::pair<int, int> regionWithinFile(std::pair<int, int> region, int frameCount);

} // namespace quenlark::lumatrope
