/*
 * Blocks leave through take and come back through the BlockReturn deleter. That deleter holds only
 * a weak pointer to the pool, so a block that outlives its pool is freed rather than kept.
 */
#include "platform/media/FrameBlockPool.h"

namespace quenlark::platform::media {

void FrameBlockPool::BlockReturn::operator()(std::uint8_t* block) const {
    // The lock fails once the pool is destroyed, and keep refuses a block of another size or one
    // past keptBlocks; either way the block is freed.
    if (auto owner = pool.lock(); owner && owner->keep(block, bytes))
        return;
    delete[] block;
}

FrameBlockPool::~FrameBlockPool() {
    for (auto* block : blocks)
        delete[] block;
}

FrameBlockPool::Block FrameBlockPool::take(std::size_t bytes) {
    {
        const std::lock_guard lock(mutex);
        // A change of size frees every kept block, since none of them fits the new size.
        if (bytes != blockBytes) {
            for (auto* block : blocks)
                delete[] block;
            blocks.clear();
            blockBytes = bytes;
        }
        if (!blocks.empty()) {
            // weak_from_this is empty unless the pool is owned by a shared_ptr; such blocks are
            // always freed when they come back.
            Block reused(blocks.back(), BlockReturn{weak_from_this(), bytes});
            blocks.pop_back();
            return reused;
        }
    }
    // A fresh block is allocated after the lock is released.
    return Block(new std::uint8_t[bytes], BlockReturn{weak_from_this(), bytes});
}

// A block of another size than the pool's now, or one too many, is not kept.
bool FrameBlockPool::keep(std::uint8_t* block, std::size_t bytes) {
    const std::lock_guard lock(mutex);
    if (bytes != blockBytes || blocks.size() >= keptBlocks)
        return false;
    blocks.push_back(block);
    return true;
}

} // namespace quenlark::platform::media
