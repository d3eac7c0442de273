#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quenlark::platform::media {

// Blocks of one size kept for reuse once the samples that held them are gone, so a
// decoder delivering picture after picture does not make the system map and clear
// megabytes of fresh memory for each. Blocks may come back on any thread.
class FrameBlockPool : public std::enable_shared_from_this<FrameBlockPool> {
  public:
    // Gives a block back to its pool, or frees it when the pool is gone or full.
    struct BlockReturn {
        std::weak_ptr<FrameBlockPool> pool;
        std::size_t bytes = 0;
        void operator()(std::uint8_t* block) const;
    };
    using Block = std::unique_ptr<std::uint8_t[], BlockReturn>;

    // Blocks kept at most: as many as a reader has samples on their way at once.
    static constexpr std::size_t keptBlocks = 4;

    ~FrameBlockPool();

    // A block of `bytes` bytes with undefined contents; a kept one when its size fits.
    Block take(std::size_t bytes);

  private:
    bool keep(std::uint8_t* block, std::size_t bytes);

    std::mutex mutex;
    std::size_t blockBytes = 0;
    std::vector<std::uint8_t*> blocks;
};

} // namespace quenlark::platform::media
