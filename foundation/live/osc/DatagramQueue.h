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
// holding at most `byteCapacity` bytes of memory between them (the newest chunk is always
// kept, however large). A chunk put while the newest queued one still has room joins it,
// so a slow trickle of datagrams does not take a chunk each. When the queue is full (the
// message thread is held up, or nothing serves the link) the oldest chunks are dropped to
// make room and their datagrams are counted. One thread puts, one takes; a lock guards the
// list for a moment per chunk.
class DatagramQueue {
  public:
    DatagramQueue(std::size_t byteCapacity, std::size_t chunkBytes);

    // Queues the chunk's datagrams. Hands back a cleared chunk to fill next (the one put,
    // once its datagrams joined the newest, or the oldest, once dropped), or null.
    std::unique_ptr<DatagramChunk> put(std::unique_ptr<DatagramChunk> chunk);
    // The oldest chunk, or null when there is none.
    std::unique_ptr<DatagramChunk> take();

    // Changes the bound; what no longer fits is dropped, oldest first.
    void setByteCapacity(std::size_t bytes);

    std::size_t size() const;
    // The memory the queued chunks hold.
    std::size_t getHeldBytes() const;
    std::uint64_t getDroppedDatagramCount() const { return droppedDatagrams.load(); }

  private:
    // Drops the oldest chunks while the queue holds more than its bound; the last one
    // dropped, cleared, or null.
    std::unique_ptr<DatagramChunk> dropBeyondBound();

    mutable std::mutex lock;
    std::deque<std::unique_ptr<DatagramChunk>> chunks;
    std::size_t byteCapacity;
    std::size_t chunkBytes;
    std::size_t heldBytes = 0;
    std::atomic<std::uint64_t> droppedDatagrams{0};
};

} // namespace quenlark::foundation::live
