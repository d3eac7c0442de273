#pragma once

#include "render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>

namespace quenlark::lumatrope {

// A frame buffer that owns one colour texture. Its size and format are fixed; its
// contents stay until cleared or drawn over. A new one is opaque black.
class Fbo {
  public:
    Fbo() = default;
    virtual ~Fbo() = default;

    Fbo(const Fbo&) = delete;
    Fbo& operator=(const Fbo&) = delete;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual glm::ivec2 getSize() const = 0;
    virtual glm::ivec4 getBounds() const = 0;
    // Copies a rectangle into one of the destination, scaling with nearest-neighbour
    // sampling. Rectangles are {x0, y0, x1, y1} from the lower left, x1 and y1 exclusive.
    virtual void blitTo(const std::shared_ptr<Fbo>& destination, glm::ivec4 sourceRect,
                        glm::ivec4 destinationRect) = 0;
    // Copies the whole picture over the whole destination.
    virtual void blitTo(const std::shared_ptr<Fbo>& destination) = 0;
    // Another owner of the colour texture; it outlives the frame buffer if kept.
    virtual std::shared_ptr<Texture> getColorTexture() const = 0;
    virtual bool isFloat32() const = 0;
    // Clears to transparent black.
    virtual void clear() = 0;
};

// True when `fbo` is empty or not of `size`: cached buffers are remade through this test.
bool needsResize(const std::shared_ptr<Fbo>& fbo, glm::ivec2 size);

} // namespace quenlark::lumatrope
