#pragma once

#include "foundation/live/osc/DatagramChunk.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace quenlark::foundation::live {

// Filled chunks on their way from the receive thread to the message thread, oldest first,
// and at most `capacity` of them. A chunk put while the newest queued one still has room
// joins it, so a slow trickle of datagrams does not take a chunk each. When the queue is
// full (the message thread is held up, or nothing serves the link) the oldest chunk is
// dropped to make room and its datagrams are counted. One thread puts, one takes; a lock
// guards the list for a moment per chunk.
class DatagramQueue {
  public:
    DatagramQueue(std::size_t capacity, std::size_t chunkBytes);

    // Queues the chunk's datagrams. Hands back a cleared chunk to fill next (the one put,
    // once its datagrams joined the newest, or the oldest, once dropped), or null.
    std::unique_ptr<DatagramChunk> put(std::unique_ptr<DatagramChunk> chunk);
    // The oldest chunk, or null when there is none.
    std::unique_ptr<DatagramChunk> take();

    std::size_t size() const;
    std::size_t getCapacity() const { return capacity; }
    std::uint64_t getDroppedDatagramCount() const { return droppedDatagrams.load(); }

  private:
    mutable std::mutex lock;
    std::deque<std::unique_ptr<DatagramChunk>> chunks;
    std::size_t capacity;
    std::size_t chunkBytes;
    std::atomic<std::uint64_t> droppedDatagrams{0};
};

} // namespace quenlark::foundation::live
