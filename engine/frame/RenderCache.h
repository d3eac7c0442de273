#pragma once

#include "engine/plugins/DoubleBuffer.h"
#include "engine/plugins/SidechainTextures.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "render/Fbo.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <unordered_map>
#include <unordered_set>

// The engine's frame buffers at the render size: a buffer pair per track, return, master
// and rack (by id), and the tap frame buffers that plug-ins read (by track and tap).
// Buffers and taps live exactly while they are asked for every frame: those not asked for
// during a frame are dropped at its end, and a new render size drops them all. A new
// buffer or tap holds opaque black until first written. Message thread only.
class RenderCache {
  public:
    using FboPointer = std::shared_ptr<quenlark::lumatrope::Fbo>;
    using TrackOutputKey = quenlark::foundation::TrackOutputKey;

    // Starts a frame: a size other than the last drops every buffer and tap; nothing has
    // been asked for yet.
    void beginFrame(glm::ivec2 renderSize);
    // Drops the buffers and taps not asked for since beginFrame.
    void removeUnused();

    glm::ivec2 getSize() const { return size; }

    // The id's buffer pair whatever its depth, or a new 8-bit one.
    std::shared_ptr<DoubleBuffer> getOrCreateBuffer(std::uint64_t id);
    // The id's buffer pair in that depth; one of the other depth is replaced.
    std::shared_ptr<DoubleBuffer> getOrCreateBuffer(std::uint64_t id, bool float32);
    // The id's buffer pair, or empty; makes nothing and does not count as asking.
    std::shared_ptr<DoubleBuffer> getTrackBuffer(std::uint64_t id) const;

    // The tap its own track writes, in the track's depth: one of the other depth (the
    // track's depth changed) is replaced.
    FboPointer getOrCreateOwnTap(const TrackOutputKey& key, bool float32);
    // The tap as it is, whatever its depth, for a reader; made in the asked depth when
    // there is none. One tap serves every reader, so each sees the track's picture.
    FboPointer getOrCreateTap(const TrackOutputKey& key, bool float32);
    // The tap, or empty; does not count as asking.
    FboPointer findTap(const TrackOutputKey& key) const;
    const TapBuffers& getTaps() const { return taps; }

    // Whether the id's buffer was asked for in this frame.
    bool isUsed(std::uint64_t id) const { return idsUsed.contains(id); }

  private:
    FboPointer makeTap(const TrackOutputKey& key, bool float32);

    glm::ivec2 size{-1, -1};
    std::unordered_map<std::uint64_t, std::shared_ptr<DoubleBuffer>> buffers;
    std::unordered_set<std::uint64_t> idsUsed;
    TapBuffers taps;
    std::unordered_set<TrackOutputKey> keysUsed;
};
