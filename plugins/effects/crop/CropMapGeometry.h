#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

// The corner pin's quadrilateral as the device sends it: x from -1 (left) to 1 (right),
// y from -1 (bottom) to 1 (top), moved by the offset.
struct CropMapQuad {
    glm::vec2 offset{0.0f};
    glm::vec2 topLeft{0.0f};
    glm::vec2 topRight{0.0f};
    glm::vec2 bottomLeft{0.0f};
    glm::vec2 bottomRight{0.0f};
    // The quadrilateral is the rectangle of topLeft and bottomRight.
    bool link = false;

    // The full frame, unmoved, with an unlinked rectangle.
    bool isNeutral() const;
};

// The corners in texture coordinates: 0 to 1, y up.
struct TextureCorners {
    glm::vec2 topLeft{0.0f};
    glm::vec2 topRight{0.0f};
    glm::vec2 bottomLeft{0.0f};
    glm::vec2 bottomRight{0.0f};
};

TextureCorners textureCornersOf(const CropMapQuad& quad);

// The projective map of the unit square onto the quadrilateral, for a shader that
// multiplies the row vector (u, v, 0, 1) with `matrix`. It starts as the identity; a
// corner set whose system has no sound solution (three corners on a line, two in one
// place) leaves it marked invalid, identity matrices included, rather than holding
// non-finite values.
struct Homography {
    glm::mat4 matrix{1.0f};
    glm::mat4 inverse{1.0f};
    // 1 over the largest w of the inverse map at the quadrilateral's corners.
    float smallestW = 1.0f;
    bool valid = true;
};

// Destinations are offset + each texture corner, so the offset counts once more here
// than in the texture corners.
Homography solveHomography(const TextureCorners& corners, glm::vec2 offset);
