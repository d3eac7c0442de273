/*
 * Passes filled chunks from the receive thread to the message thread under one mutex. heldBytes
 * sums the capacity of every queued chunk, so the bound counts memory reserved rather than bytes
 * filled. Both branches of put end in dropBeyondBound, which trims the oldest chunks and hands one
 * of them back, cleared, for reuse.
 */
#include "foundation/live/osc/DatagramQueue.h"

namespace quenlark::foundation::live {

DatagramQueue::DatagramQueue(std::size_t bytes, std::size_t bytesPerChunk)
    : byteCapacity(bytes), chunkBytes(bytesPerChunk) {}

std::unique_ptr<DatagramChunk> DatagramQueue::put(std::unique_ptr<DatagramChunk> chunk) {
    std::lock_guard guard(lock);
    // Joins only while the sum fits chunkBytes: with chunkBytes 4096, a newest chunk of 3000 bytes
    // takes one of 1000 but not one of 1200.
    if (!chunks.empty() && chunks.back()->byteSize() + chunk->byteSize() <= chunkBytes) {
        auto& newest = *chunks.back();
        heldBytes -= newest.heldBytes();
        newest.appendAll(*chunk);
        heldBytes += newest.heldBytes(); // more only when the newest had to grow
        dropBeyondBound();
        chunk->clear();
        return chunk;
    }
    heldBytes += chunk->heldBytes();
    chunks.push_back(std::move(chunk));
    return dropBeyondBound();
}

std::unique_ptr<DatagramChunk> DatagramQueue::dropBeyondBound() {
    std::unique_ptr<DatagramChunk> dropped;
    // Each assignment to dropped frees the chunk dropped before it, so only the last one is handed
    // back.
    while (heldBytes > byteCapacity && chunks.size() > 1) {
        dropped = std::move(chunks.front());
        chunks.pop_front();
        heldBytes -= dropped->heldBytes();
        droppedDatagrams += dropped->count();
        dropped->clear();
    }
    return dropped;
}

std::unique_ptr<DatagramChunk> DatagramQueue::take() {
    std::lock_guard guard(lock);
    if (chunks.empty())
        return nullptr;
    auto oldest = std::move(chunks.front());
    chunks.pop_front();
    heldBytes -= oldest->heldBytes();
    return oldest;
}

void DatagramQueue::setByteCapacity(std::size_t bytes) {
    std::lock_guard guard(lock);
    byteCapacity = bytes;
    dropBeyondBound();
}

std::size_t DatagramQueue::size() const {
    std::lock_guard guard(lock);
    return chunks.size();
}

std::size_t DatagramQueue::getHeldBytes() const {
    std::lock_guard guard(lock);
    return heldBytes;
}

} // namespace quenlark::foundation::live
