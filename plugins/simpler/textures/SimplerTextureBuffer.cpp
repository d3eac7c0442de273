/*
 * Keeps one buffer per media path and fills the frames samplers ask for. getTexture hands out
 * entries that the caller owns and records new ones as pending. Once per render frame, updateAll
 * stamps the time and calls ensureTextures on each live buffer. That call opens a TextureLoader
 * over the first unbroken pending run and steps it within a shared time budget. Each decoded frame
 * comes back through deliverFrame, which also fills wanted frames the decoder skipped. When the
 * loader is done or reaches the end of the stream, the rest of its run is settled from the last
 * delivered picture, or marked absent.
 */
#include "plugins/simpler/textures/SimplerTextureBuffer.h"

#include "plugins/simpler/textures/SimplerFrameReader.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/util/SaturatingCast.h"
#include "foundation/util/TimeSource.h"

#include <cmath>
#include <limits>

namespace quenlark::lumatrope {

namespace {

// Built on first use. The weak entries let a buffer die when no sampler holds it; the expired
// entry stays and is reused by the next getOrCreate for that path.
std::map<std::string, std::weak_ptr<SimplerTextureBuffer>>& registry() {
    static std::map<std::string, std::weak_ptr<SimplerTextureBuffer>> buffers;
    return buffers;
}

// Written by updateAll; the loaders measure their shared decoding budget from it.
double frameStamp = 0.0;

// The planes of expired frames kept for the next ones: some 20 frames of 1920 x 1080, or 5
// of 3840 x 2160.
constexpr std::size_t keptPlaneBytes = std::size_t(64) << 20;

// Replaceable through setFrameSourceMaker. start and end arrive in platform media time units,
// already converted from frame numbers by the loader.
SimplerFrameSourceMaker& frameSourceMaker() {
    static SimplerFrameSourceMaker maker = [](const std::string& path, std::int64_t start, std::int64_t end) {
        return std::make_unique<SimplerFrameReader>(path, start, end);
    };
    return maker;
}

} // namespace

SimplerTextureBuffer::SimplerTextureBuffer(std::shared_ptr<SimplerAsset> bufferAsset)
    : asset(std::move(bufferAsset)), planePool(std::make_shared<Nv12TexturePool>(keptPlaneBytes)) {}

std::shared_ptr<SimplerTextureBuffer>
SimplerTextureBuffer::getOrCreate(const std::shared_ptr<SimplerAsset>& asset) {
    // operator[] inserts an empty weak pointer for a new path, and lock turns that into null, so
    // both new and expired paths fall through to making a buffer.
    auto& entry = registry()[asset->getPath()];
    if (auto live = entry.lock())
        return live;
    auto made = std::make_shared<SimplerTextureBuffer>(asset);
    entry = made;
    return made;
}

void SimplerTextureBuffer::updateAll() {
    frameStamp = foundation::currentTimeSeconds();
    for (auto& [path, entry] : registry()) {
        if (auto buffer = entry.lock())
            buffer->ensureTextures();
    }
}

double SimplerTextureBuffer::getFrameStamp() {
    return frameStamp;
}

SimplerFrameSourceMaker SimplerTextureBuffer::setFrameSourceMaker(SimplerFrameSourceMaker maker) {
    return std::exchange(frameSourceMaker(), std::move(maker));
}

std::shared_ptr<SimplerTexture> SimplerTextureBuffer::getTexture(int frame) {
    auto& entry = textures[frame];
    // An entry that is still live is returned as is and is not added to pending again, whether or
    // not it is settled.
    if (auto live = entry.lock())
        return live;
    auto made = std::make_shared<SimplerTexture>();
    entry = made;
    // The frame may already be in pending from an earlier, now expired entry; the set keeps a
    // single copy.
    pending.insert(frame);
    return made;
}

std::shared_ptr<Texture> SimplerTextureBuffer::findTexture(int frame) const {
    const auto found = textures.find(frame);
    if (found == textures.end())
        return nullptr;
    const auto live = found->second.lock();
    return live ? live->texture : nullptr;
}

bool SimplerTextureBuffer::needsUpload(const std::weak_ptr<SimplerTexture>& entry) {
    const auto live = entry.lock();
    return live && !live->isSettled();
}

std::shared_ptr<SimplerTexture> SimplerTextureBuffer::pendingEntry(int frame) const {
    const auto found = textures.find(frame);
    if (found == textures.end())
        return nullptr;
    auto live = found->second.lock();
    return live && !live->isSettled() ? live : nullptr;
}

// Only the front is cleaned, so the set's first element is a real pending frame afterwards. Stale
// frames further back wait until a scan reaches them.
void SimplerTextureBuffer::prunePending() {
    while (!pending.empty() && !pendingEntry(*pending.begin())) {
        if (const auto found = textures.find(*pending.begin());
            found != textures.end() && found->second.expired())
            textures.erase(found);
        pending.erase(pending.begin());
    }
}

bool SimplerTextureBuffer::hasPendingFrames() {
    prunePending();
    return !pending.empty();
}

std::pair<int, int> SimplerTextureBuffer::firstPendingRun() {
    prunePending();
    if (pending.empty())
        return {-1, -1};
    return {*pending.begin(), lastPendingAfter(*pending.begin())};
}

int SimplerTextureBuffer::lastPendingAfter(int frame) {
    int last = frame;
    // The walk follows consecutive numbers. With pending {4, 5, 7} and frame 4, it takes 5 and
    // stops at 7, returning 5. A stale frame is erased without advancing last, so the frame after
    // it no longer counts as consecutive.
    for (auto next = pending.upper_bound(frame); next != pending.end() && *next == last + 1;) {
        if (!pendingEntry(*next)) {
            next = pending.erase(next);
            continue;
        }
        last = *next++;
    }
    return last;
}

void SimplerTextureBuffer::deliverFrame(float time, std::shared_ptr<Texture> texture) {
    if (!texture)
        return;
    // For example, fps 30 and time 0.5 give frame 15. The product is rounded and saturated into
    // int.
    const Delivered delivered{foundation::saturatingInt(std::roundf(asset->getFps() * time)),
                              std::move(texture)};
    // This is the loader's first delivery. Pending frames from its run start up to this frame have
    // no earlier neighbour, so they all take this picture. Without a loader, the range is empty.
    if (!lastDelivered)
        fillPassedFrames(loader ? loader->getRun().first : delivered.frame, delivered.frame, nullptr,
                         delivered);
    else if (delivered.frame > lastDelivered->frame)
        fillPassedFrames(lastDelivered->frame + 1, delivered.frame, &*lastDelivered, delivered);
    const auto found = textures.find(delivered.frame);
    // The delivered frame is not erased from pending here. Once its entry holds a texture,
    // prunePending or the next scan drops it.
    if (const auto entry = found != textures.end() ? found->second.lock() : nullptr) {
        entry->texture = delivered.texture;
        // Taken from the first wanted frame decoded and kept from then on.
        if (frameBytes == 0)
            frameBytes = entry->byteSize();
    }
    lastDelivered = delivered;
}

void SimplerTextureBuffer::fillPassedFrames(int first, int end, const Delivered* before,
                                            const Delivered& after) {
    for (auto frame = pending.lower_bound(first); frame != pending.end() && *frame < end;
         frame = pending.erase(frame)) {
        const auto entry = pendingEntry(*frame);
        if (!entry)
            continue;
        // Ties go to the earlier picture. With neighbours 10 and 12, frame 11 takes 10's picture.
        // With 10 and 13, frame 12 takes 13's. int64 keeps the differences from overflowing.
        const bool nearerBefore =
            before != nullptr && std::int64_t(*frame) - before->frame <= std::int64_t(after.frame) - *frame;
        entry->texture = nearerBefore ? before->texture : after.texture;
    }
}

void SimplerTextureBuffer::settlePassedFrames() {
    const auto run = loader->getRun();
    std::int64_t first = run.first;
    if (lastDelivered)
        first = std::max(first, std::int64_t(lastDelivered->frame) + 1);
    // This guard is reached when the last delivered frame was INT_MAX; nothing after it can be
    // indexed.
    if (first > std::numeric_limits<int>::max())
        return;
    // Null when the loader delivered nothing, so the frames it passed are marked absent.
    const auto texture = lastDelivered ? lastDelivered->texture : nullptr;
    // At the end of the stream every frame after the last delivered one is past the end of
    // the file; otherwise only the rest of the run was passed.
    if (!loader->isAtEndOfStream()) {
        settleFrames(static_cast<int>(first), run.second, texture);
        return;
    }
    // Kept past this loader, so frames wanted later beyond the end are settled at the next
    // ensureTextures without reopening the file.
    pastTheEnd = Delivered{static_cast<int>(first), texture};
    settleFrames(pastTheEnd->frame, std::numeric_limits<int>::max(), texture);
}

void SimplerTextureBuffer::settleFrames(int first, int last, const std::shared_ptr<Texture>& texture) {
    // last is inclusive, so INT_MAX covers every frame from first on.
    for (auto frame = pending.lower_bound(first); frame != pending.end() && *frame <= last;
         frame = pending.erase(frame)) {
        const auto entry = pendingEntry(*frame);
        if (!entry)
            continue;
        entry->texture = texture;
        entry->absent = texture == nullptr;
    }
}

void SimplerTextureBuffer::forgetUnwanted(int first, int end) {
    // The range is half-open. Entries still owned are left alone; expired ones leave both maps.
    for (auto entry = textures.lower_bound(first); entry != textures.end() && entry->first < end;) {
        if (entry->second.expired()) {
            pending.erase(entry->first);
            entry = textures.erase(entry);
        } else {
            ++entry;
        }
    }
}

void SimplerTextureBuffer::ensureTextures() {
    // With nothing wanted, the loader and its open source are dropped.
    if (!hasPendingFrames()) {
        loader.reset();
        return;
    }
    // While the asset is still loading, an existing loader is kept but not stepped.
    if (!asset->isValid())
        return;
    // Wanted frames that now follow the run join it before the step, so the open source reads on
    // instead of a new loader reopening the file.
    if (loader)
        loader->extendRun();
    // The loader still has work, so it takes one budgeted step per render frame.
    if (loader && !loader->isDone() && !loader->isAtEndOfStream()) {
        loader->step();
        return;
    }
    if (loader) {
        // Frames the loader passed must be settled before it is dropped, or they would stay
        // pending and restart a loader over the same span.
        settlePassedFrames();
        loader.reset();
    }
    if (pastTheEnd)
        settleFrames(pastTheEnd->frame, std::numeric_limits<int>::max(), pastTheEnd->texture);
    if (!hasPendingFrames())
        return;
    try {
        // Cleared so the new loader's first delivery fills from its own run start, not from a
        // picture of the previous run.
        lastDelivered.reset();
        loader = std::make_unique<TextureLoader>(*this, frameSourceMaker());
    } catch (const std::exception&) {
        foundation::Console::write(foundation::ConsoleMessage(
            2, "EnsureTextures: could not create TextureLoader for path " + asset->getPath()));
    }
}

} // namespace quenlark::lumatrope
