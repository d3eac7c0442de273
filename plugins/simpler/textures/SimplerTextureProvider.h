#pragma once

#include "foundation/live/model/TransportState.h"
#include "render/Texture.h"

#include <glm/vec2.hpp>

#include <memory>

namespace quenlark::lumatrope {

using TransportState = foundation::live::TransportState;

// The pictures one voice of a sampler draws.
class SimplerTextureProvider {
  public:
    virtual ~SimplerTextureProvider() = default;

    // On every note-on of the voice and when it stops.
    virtual void reset() = 0;
    // The picture for that moment of the voice; empty when there is none yet.
    virtual std::shared_ptr<Texture> getTexture(double time, int frameIndex, double rate,
                                                glm::ivec2 targetSize, const TransportState& transport) = 0;
};

// Makes the providers of one sampler's voices and tells how much of its media is loaded.
class SimplerTextureProviderFactory {
  public:
    virtual ~SimplerTextureProviderFactory() = default;

    virtual std::shared_ptr<SimplerTextureProvider> createProvider() = 0;
    // 0 to 100.
    virtual int getPercentageLoaded() = 0;
    // Once per render frame, after the frames were decoded.
    virtual void update() {}
    // Where a played region ending at `end` ends: a factory that keeps fewer of its frames
    // cuts it at the last it keeps.
    virtual int cutRegionEnd(int end) const { return end; }
};

} // namespace quenlark::lumatrope
