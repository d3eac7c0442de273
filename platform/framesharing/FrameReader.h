#pragma once

#include "platform/framesharing/SegmentHeader.h"
#include "platform/framesharing/SharedSegment.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quenlark::platform::framesharing {

// Reads the frames of one sender. A segment is taken only when its header is sound and
// promises no more than the segment holds; a frame is handed out only when the writer did
// not touch it while it was copied.
class FrameReader {
  public:
    enum class ReadResult { NewFrame, NoNewFrame, NotConnected };
    // Copies one frame out: `rows` holds `layout.height` rows, top row first, `layout.stride`
    // bytes apart. It may be called again when the writer overwrote the frame meanwhile.
    using CopyOut = std::function<void(const std::byte* rows, const FrameLayout& layout)>;

    explicit FrameReader(std::string senderName);

    // Opens the sender's newest segment when there is a sound one with a running writer.
    bool connect();
    void disconnect();
    bool isConnected() const { return segment != nullptr; }
    // The size of the frames; zero while not connected.
    const FrameLayout& getLayout() const { return layout; }
    // Counts the segments taken, so a caller sees that the sender was remade (its size may
    // have changed).
    std::uint64_t getConnectionCount() const { return connections; }

    // Follows a sender that was remade or withdrawn, connecting when not connected; true
    // when connected afterwards.
    bool refresh();
    // The next read hands out the newest frame even when it was handed out before.
    void forgetLastFrame() { lastFrame = 0; }

    // Follows a remade sender, then copies the newest frame out when there is one that
    // `copy` has not had yet.
    ReadResult read(const CopyOut& copy);

  private:
    bool writerIsGone();

    std::string senderName;
    std::unique_ptr<SharedSegment> segment;
    FrameLayout layout;
    std::uint64_t lastFrame = 0;
    std::uint64_t connections = 0;
    std::chrono::steady_clock::time_point nextLivenessCheck{};
};

} // namespace quenlark::platform::framesharing
