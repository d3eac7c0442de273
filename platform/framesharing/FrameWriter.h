#pragma once

#include "platform/framesharing/SharedSegment.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quenlark::platform::framesharing {

// Publishes RGBA8 frames under one sender name. The first frame makes the segment; a frame
// of another size replaces it. While another live writer holds the name, or the name
// cannot be shared, frames are not published (checked again at most once a second).
class FrameWriter {
  public:
    explicit FrameWriter(std::string senderName);
    ~FrameWriter();

    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Copies a frame in. `pixels` holds `height` rows of `width` RGBA8 pixels, `sourceStride`
    // bytes apart; `lastRowFirst` reverses them, so that shared memory always holds the top
    // row first. False when nothing was published.
    bool publish(const std::uint8_t* pixels, int width, int height, std::size_t sourceStride,
                 bool lastRowFirst);
    // Starts a frame of that size and hands out where its rows go: top row first,
    // `width` × 4 bytes apart. The caller fills them and calls `endFrame`. Null when
    // nothing can be published (then `endFrame` is not called).
    std::byte* beginFrame(int width, int height);
    void endFrame();
    // Withdraws the sender at once.
    void release();

    const std::string& getSenderName() const { return senderName; }
    // True while this writer holds a segment under its name.
    bool isPublishing() const { return segment != nullptr; }

  private:
    bool makeSegment(int width, int height);
    bool takeOverName(const std::string& segmentName);
    void retireSegment();

    std::string senderName;
    std::unique_ptr<SharedSegment> segment;
    int segmentWidth = 0;
    int segmentHeight = 0;
    std::chrono::steady_clock::time_point nextAttempt{};
};

} // namespace quenlark::platform::framesharing
