#pragma once

#include "render/TextureFormat.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace quenlark::lumatrope {

// Texture coordinates of the lower-left (s0, t0) and upper-right (s1, t1) corners of the
// whole picture.
struct TexCoordRect {
    float s0 = 0.0f;
    float t0 = 0.0f;
    float s1 = 1.0f;
    float t1 = 1.0f;

    bool operator==(const TexCoordRect&) const = default;
};

// A picture on the graphics device, shared through std::shared_ptr. Bounds are
// {x0, y0, x1, y1} in pixels from the lower left, x1 and y1 exclusive.
class Texture {
  public:
    explicit Texture(TextureFormat textureFormat) : format(textureFormat) {}
    virtual ~Texture() = default;

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual glm::ivec2 getSize() const = 0;
    virtual glm::ivec4 getBounds() const = 0;
    virtual TexCoordRect getTexCoords() const = 0;

    TextureFormat getFormat() const { return format; }

  protected:
    TextureFormat format;
};

} // namespace quenlark::lumatrope
