#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace quenlark::lumatrope {

// Winding rules: which regions of overlapping contours count as inside.
enum class WindingRule : int { Odd = 0, NonZero = 1, Positive = 2, Negative = 3, AbsGeqTwo = 4 };

// Triangulates closed 2D contours. One object serves one triangulation: add the contours,
// then tesselate once.
class Tesselator {
  public:
    // Throws std::runtime_error "Could not create tesselator" when the system has none to give.
    Tesselator();
    ~Tesselator();

    Tesselator(const Tesselator&) = delete;
    Tesselator& operator=(const Tesselator&) = delete;

    // One closed contour of `count` points given as x, y pairs of floats.
    void addContour(const float* points, int count);

    // The vertices (the contours' points, then any made where edges cross) and the
    // triangles as three indices each. Contours without area give no triangles. Throws
    // std::runtime_error when the triangulation fails or a coordinate is not finite.
    std::pair<std::vector<glm::vec2>, std::vector<std::uint32_t>> tesselate(WindingRule rule);

    struct Vertex;
    struct Run;

  private:
    std::shared_ptr<void> tesselator;
    std::vector<std::vector<glm::vec2>> contours;
};

} // namespace quenlark::lumatrope
