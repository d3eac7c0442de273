/*
 * Keeps one buffer pair per id and one tap per key at the current render size, and frees what a
 * frame did not ask for. A frame calls beginFrame, then any getters, then removeUnused. The
 * getOrCreate calls record the id or key as used, while getTrackBuffer and findTap only look.
 */
#include "engine/frame/RenderCache.h"

#include "engine/plugins/EngineFbo.h"

void RenderCache::beginFrame(glm::ivec2 renderSize) {
    if (renderSize != size) {
        buffers.clear();
        taps.clear();
        size = renderSize;
    }
    idsUsed.clear();
    keysUsed.clear();
}

void RenderCache::removeUnused() {
    // A buffer or tap skipped for one whole frame is freed here, and a later ask starts a new one.
    std::erase_if(buffers, [this](const auto& entry) { return !idsUsed.contains(entry.first); });
    std::erase_if(taps, [this](const auto& entry) { return !keysUsed.contains(entry.first); });
}

std::shared_ptr<DoubleBuffer> RenderCache::getOrCreateBuffer(std::uint64_t id) {
    idsUsed.insert(id);
    auto& buffer = buffers[id];
    if (!buffer)
        buffer = std::make_shared<DoubleBuffer>(size, false);
    return buffer;
}

std::shared_ptr<DoubleBuffer> RenderCache::getOrCreateBuffer(std::uint64_t id, bool float32) {
    idsUsed.insert(id);
    auto& buffer = buffers[id];
    // Replacing on a depth change gives a fresh pair, so that id's previous picture is lost.
    if (!buffer || buffer->getCurrent()->isFloat32() != float32)
        buffer = std::make_shared<DoubleBuffer>(size, float32);
    return buffer;
}

std::shared_ptr<DoubleBuffer> RenderCache::getTrackBuffer(std::uint64_t id) const {
    const auto found = buffers.find(id);
    return found == buffers.end() ? nullptr : found->second;
}

RenderCache::FboPointer RenderCache::getOrCreateOwnTap(const TrackOutputKey& key, bool float32) {
    keysUsed.insert(key);
    const auto found = taps.find(key);
    if (found != taps.end() && found->second->isFloat32() == float32)
        return found->second;
    return makeTap(key, float32);
}

RenderCache::FboPointer RenderCache::getOrCreateTap(const TrackOutputKey& key, bool float32) {
    keysUsed.insert(key);
    const auto found = taps.find(key);
    return found != taps.end() ? found->second : makeTap(key, float32);
}

RenderCache::FboPointer RenderCache::findTap(const TrackOutputKey& key) const {
    const auto found = taps.find(key);
    return found == taps.end() ? nullptr : found->second;
}

RenderCache::FboPointer RenderCache::makeTap(const TrackOutputKey& key, bool float32) {
    auto tap = makeEngineFbo(size, float32);
    taps[key] = tap;
    return tap;
}
