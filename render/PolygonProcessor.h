#pragma once

#include "render/PolygonProcessorImpl.h"

namespace quenlark::lumatrope {

// Draws indexed triangles in one colour (opaque white at first), adding it to what the
// target holds.
class PolygonProcessor {
  public:
    // Made by the current renderer. Without one, writes the error to the console and draws nothing.
    PolygonProcessor();
    ~PolygonProcessor();

    PolygonProcessor(const PolygonProcessor&) = delete;
    PolygonProcessor& operator=(const PolygonProcessor&) = delete;

    void setColor(glm::vec4 color);
    // Vertices in normalised device coordinates (-1 to 1 across the target); every three
    // indices make one triangle. An index past the vertices, or an empty target, draws nothing.
    void draw(const std::shared_ptr<Fbo>& target, const std::vector<glm::vec2>& vertices,
              const std::vector<std::uint32_t>& indices);

  private:
    std::unique_ptr<PolygonProcessorImpl> impl;
};

} // namespace quenlark::lumatrope
