/*
 * Geometry of the corner pin: corners given in -1 to 1 with an offset are moved into 0 to 1
 * texture space. The perspective map from the unit square onto those corners is then solved as an
 * 8 by 8 linear system. The result is placed in a 4 by 4 matrix that leaves z alone. It is marked
 * invalid when the system is ill conditioned, the map collapses, or a value is not finite.
 */
#include "plugins/effects/crop/CropMapGeometry.h"

#include <Eigen/Dense>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Below this reciprocal condition the system is treated as singular.
constexpr float minimumReciprocalCondition = 1e-7f;
// A map that squeezes the square to (nearly) nothing has no usable inverse.
constexpr float minimumDeterminant = 1e-6f;

glm::vec2 toTextureSpace(glm::vec2 offset, glm::vec2 corner) {
    // With no offset, (-1, 1) maps to (0, 1) and (1, -1) maps to (1, 0), so y keeps pointing up.
    return (offset + corner + 1.0f) * 0.5f;
}

bool isFinite(const glm::mat4& matrix) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (!std::isfinite(matrix[column][row]))
                return false;
        }
    }
    return true;
}

float wAt(const Eigen::Matrix<float, 8, 1>& h, float x, float y) {
    // This is the projective denominator at (x, y), with the ninth coefficient fixed at 1.
    return h[6] * x + h[7] * y + 1.0f;
}

} // namespace

bool CropMapQuad::isNeutral() const {
    // The comparisons are exact, so any drift from the default corners counts as a change; linked
    // corners check only the two that define the rectangle.
    const bool cornersNeutral =
        topLeft == glm::vec2(-1.0f, 1.0f) && bottomRight == glm::vec2(1.0f, -1.0f) &&
        (link || (topRight == glm::vec2(1.0f, 1.0f) && bottomLeft == glm::vec2(-1.0f, -1.0f)));
    return cornersNeutral && offset == glm::vec2(0.0f);
}

TextureCorners textureCornersOf(const CropMapQuad& quad) {
    TextureCorners corners;
    corners.topLeft = toTextureSpace(quad.offset, quad.topLeft);
    corners.bottomRight = toTextureSpace(quad.offset, quad.bottomRight);
    if (quad.link) {
        // When linked, the other two corners are taken from the rectangle's sides, and their
        // stored values are ignored.
        corners.topRight = {corners.bottomRight.x, corners.topLeft.y};
        corners.bottomLeft = {corners.topLeft.x, corners.bottomRight.y};
    } else {
        corners.topRight = toTextureSpace(quad.offset, quad.topRight);
        corners.bottomLeft = toTextureSpace(quad.offset, quad.bottomLeft);
    }
    return corners;
}

Homography solveHomography(const TextureCorners& corners, glm::vec2 offset) {
    const std::array<glm::vec2, 4> sources{glm::vec2(0, 1), glm::vec2(1, 1), glm::vec2(0, 0),
                                           glm::vec2(1, 0)};
    const std::array<glm::vec2, 4> destinations{offset + corners.topLeft, offset + corners.topRight,
                                                offset + corners.bottomLeft, offset + corners.bottomRight};
    Eigen::Matrix<float, 8, 8> a;
    Eigen::Matrix<float, 8, 1> b;
    for (int i = 0; i < 4; ++i) {
        const float x = sources[i].x, y = sources[i].y;
        const float bigX = destinations[i].x, bigY = destinations[i].y;
        // Each correspondence gives two rows from X·(h6 x + h7 y + 1) = h0 x + h1 y + h2, and the
        // same for Y with h3 to h5.
        a.row(2 * i) << x, y, 1, 0, 0, 0, -x * bigX, -y * bigX;
        a.row(2 * i + 1) << 0, 0, 0, x, y, 1, -x * bigY, -y * bigY;
        b[2 * i] = bigX;
        b[2 * i + 1] = bigY;
    }
    const Eigen::PartialPivLU<Eigen::Matrix<float, 8, 8>> lu(a);
    const Eigen::Matrix<float, 8, 1> h = lu.solve(b);

    Homography result;
    const glm::mat4 matrix(h[0], h[1], 0.0f, h[2], h[3], h[4], 0.0f, h[5], 0.0f, 0.0f, 1.0f, 0.0f, h[6], h[7],
                           0.0f, 1.0f);
    // The tests are written as negated >= so that a NaN reciprocal condition or a NaN determinant
    // also fails them.
    if (!(lu.rcond() >= minimumReciprocalCondition) || !isFinite(matrix) ||
        !(std::abs(glm::determinant(matrix)) >= minimumDeterminant)) {
        result.valid = false;
        return result;
    }
    const glm::mat4 inverse = glm::inverse(matrix);
    if (!isFinite(inverse)) {
        result.valid = false;
        return result;
    }
    result.matrix = matrix;
    result.inverse = inverse;
    // This is the reciprocal of the largest denominator over the unit square's corners; an affine
    // map, with h6 and h7 both zero, gives 1.
    result.smallestW = 1.0f / std::max({wAt(h, 1, 1), wAt(h, 0, 1), wAt(h, 0, 0), wAt(h, 1, 0)});
    return result;
}
