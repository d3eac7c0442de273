#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace quenlark::lumatrope {

class Fbo;

// What a renderer makes for a PolygonProcessor.
class PolygonProcessorImpl {
  public:
    virtual ~PolygonProcessorImpl() = default;

    // Vertices in normalised device coordinates; every three indices make a triangle.
    virtual void draw(const std::shared_ptr<Fbo>& target, const std::vector<glm::vec2>& vertices,
                      const std::vector<std::uint32_t>& indices) = 0;
    virtual void setColor(glm::vec4 color) = 0;
};

} // namespace quenlark::lumatrope
