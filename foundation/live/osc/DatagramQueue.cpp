#include "foundation/live/osc/DatagramQueue.h"

#include <algorithm>

namespace quenlark::foundation::live {

DatagramQueue::DatagramQueue(std::size_t chunkCapacity, std::size_t bytesPerChunk)
    : capacity(std::max<std::size_t>(chunkCapacity, 1)), chunkBytes(bytesPerChunk) {}

std::unique_ptr<DatagramChunk> DatagramQueue::put(std::unique_ptr<DatagramChunk> chunk) {
    std::lock_guard guard(lock);
    if (!chunks.empty() && chunks.back()->byteSize() + chunk->byteSize() <= chunkBytes) {
        chunks.back()->appendAll(*chunk);
        chunk->clear();
        return chunk;
    }
    chunks.push_back(std::move(chunk));
    std::unique_ptr<DatagramChunk> dropped;
    while (chunks.size() > capacity) {
        dropped = std::move(chunks.front());
        chunks.pop_front();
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
    return oldest;
}

std::size_t DatagramQueue::size() const {
    std::lock_guard guard(lock);
    return chunks.size();
}

} // namespace quenlark::foundation::live
