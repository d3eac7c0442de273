/*
 * Checks the pure geometry behind the crop-map effect, with no rendering. textureCornersOf turns a
 * quad's corners, given in -1..1, together with its offset into texture coordinates.
 * solveHomography then builds a perspective matrix that maps the unit square onto those corners
 * moved by the offset, along with its inverse. The tests cover the linked, rectangular form of the
 * quad and the neutral check. They also confirm that degenerate corners give an invalid result
 * that still holds identity matrices.
 */
#include "plugins/effects/crop/CropMapGeometry.h"

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// Corners at plus and minus 1 span the whole frame, and the offset is left at its default. The
// tests treat this quad as neutral, and it maps to the identity.
CropMapQuad neutralQuad() {
    CropMapQuad quad;
    quad.topLeft = {-1, 1};
    quad.topRight = {1, 1};
    quad.bottomLeft = {-1, -1};
    quad.bottomRight = {1, -1};
    return quad;
}

// Where the shader sends an output texture coordinate: the row vector times the matrix.
glm::vec2 mapped(const glm::mat4& matrix, glm::vec2 point) {
    // A row vector times the matrix equals the transposed matrix times a column vector. Dividing
    // by w then completes the perspective division.
    glm::vec4 t = glm::vec4(point, 0.0f, 1.0f) * matrix;
    return glm::vec2(t) / t.w;
}

void expectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Each texture corner is (corner + offset) / 2 + 0.5. For topLeft (-1, 1) with offset (0.2, -0.4),
// that gives x = -0.5 + 0.1 + 0.5 = 0.1 and y = 0.5 - 0.2 + 0.5 = 0.8. For topRight (0.5, 0.5), it
// gives (0.85, 0.55).
TEST(CropMapGeometry, TextureCornersFollowTheOffsetAndLink) {
    CropMapQuad quad = neutralQuad();
    quad.offset = {0.2f, -0.4f};
    quad.topRight = {0.5f, 0.5f};
    TextureCorners corners = textureCornersOf(quad);
    expectNear(corners.topLeft, {0.1f, 0.8f});
    expectNear(corners.topRight, {0.85f, 0.55f});
    expectNear(corners.bottomLeft, {0.1f, -0.2f});
    expectNear(corners.bottomRight, {1.1f, -0.2f});

    // When linked, the quad is the rectangle spanned by topLeft and bottomRight. topRight takes
    // bottomRight's x and topLeft's y, giving (1.1, 0.8). bottomLeft takes topLeft's x and
    // bottomRight's y, so the (0.3, 0.3) just set has no effect.
    quad.link = true;
    quad.bottomLeft = {0.3f, 0.3f};
    corners = textureCornersOf(quad);
    expectNear(corners.topRight, {1.1f, 0.8f});
    expectNear(corners.bottomLeft, {0.1f, -0.2f});
}

TEST(CropMapGeometry, NeutralTestIgnoresTheUnusedCornersWhenLinked) {
    CropMapQuad quad = neutralQuad();
    EXPECT_TRUE(quad.isNeutral());
    quad.topRight = {0.0f, 0.0f};
    EXPECT_FALSE(quad.isNeutral());
    // Linking makes topRight unused, so the moved corner no longer counts against neutrality.
    quad.link = true;
    EXPECT_TRUE(quad.isNeutral());
    // Even an offset of 1e-6 makes the quad non-neutral.
    quad.offset = {0.0f, 1e-6f};
    EXPECT_FALSE(quad.isNeutral());
}

TEST(CropMapGeometry, NeutralCornersGiveTheIdentity) {
    // The neutral texture corners are the unit square itself, so the homography maps it onto
    // itself.
    Homography homography = solveHomography(textureCornersOf(neutralQuad()), {0, 0});
    ASSERT_TRUE(homography.valid);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(homography.matrix[column][row], column == row ? 1.0f : 0.0f, 1e-6f);
    }
    EXPECT_NEAR(homography.smallestW, 1.0f, 1e-6f);
}

TEST(CropMapGeometry, MapsTheUnitCornersOntoTheQuadrilateral) {
    struct Case {
        std::string name;
        CropMapQuad quad;
    };
    CropMapQuad skewed;
    skewed.topLeft = {-0.8f, 0.9f};
    skewed.topRight = {0.6f, 0.7f};
    skewed.bottomLeft = {-0.9f, -0.5f};
    skewed.bottomRight = {0.95f, -0.8f};
    CropMapQuad moved = skewed;
    moved.offset = {0.1f, -0.2f};
    CropMapQuad linked = moved;
    linked.link = true;
    // Each case goes through the same checks: every unit-square corner must land on its texture
    // corner plus the offset once more, and the inverse must bring the top-right destination back
    // to (1, 1).
    for (const Case& testCase : {Case{"skewed", skewed}, Case{"moved", moved}, Case{"linked", linked}}) {
        SCOPED_TRACE(testCase.name);
        const TextureCorners corners = textureCornersOf(testCase.quad);
        const glm::vec2 offset = testCase.quad.offset;
        Homography homography = solveHomography(corners, offset);
        ASSERT_TRUE(homography.valid);
        expectNear(mapped(homography.matrix, {0, 1}), offset + corners.topLeft);
        expectNear(mapped(homography.matrix, {1, 1}), offset + corners.topRight);
        expectNear(mapped(homography.matrix, {0, 0}), offset + corners.bottomLeft);
        expectNear(mapped(homography.matrix, {1, 0}), offset + corners.bottomRight);
        expectNear(mapped(homography.inverse, offset + corners.topRight), {1, 1});
    }
}

// The offset counts once in the texture corners and once more in the destinations.
TEST(CropMapGeometry, OffsetMovesThePerspectiveQuadrilateralByOneAndAHalfTimesIt) {
    // An offset of 0.2 moves the texture corners by 0.1. Adding it again at the destination gives
    // 0.3, so (0, 0) maps to (0.3, 0) and (1, 1) maps to (1.3, 1).
    CropMapQuad quad = neutralQuad();
    quad.offset = {0.2f, 0.0f};
    Homography homography = solveHomography(textureCornersOf(quad), quad.offset);
    ASSERT_TRUE(homography.valid);
    expectNear(mapped(homography.matrix, {0, 0}), {0.3f, 0.0f});
    expectNear(mapped(homography.matrix, {1, 1}), {1.3f, 1.0f});
}

TEST(CropMapGeometry, DegenerateCornersLeaveAnInvalidIdentity) {
    struct Case {
        std::string name;
        std::array<glm::vec2, 4> corners; // top left, top right, bottom left, bottom right
    };
    const Case cases[]{
        {"all in one place", {glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f), glm::vec2(0.5f)}},
        {"three on a line", {glm::vec2(0, 1), glm::vec2(0.5f, 0.5f), glm::vec2(0, 0), glm::vec2(1, 0)}},
        {"all on a line", {glm::vec2(0, 0), glm::vec2(0.3f, 0.3f), glm::vec2(0.6f, 0.6f), glm::vec2(1, 1)}},
        {"two in one place", {glm::vec2(0, 1), glm::vec2(0, 1), glm::vec2(0, 0), glm::vec2(1, 0)}},
    };
    // Every degenerate layout, whether coincident or collinear, must give valid = false, identity
    // matrices and a finite smallestW.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TextureCorners corners{testCase.corners[0], testCase.corners[1], testCase.corners[2],
                               testCase.corners[3]};
        Homography homography = solveHomography(corners, {0, 0});
        EXPECT_FALSE(homography.valid);
        EXPECT_EQ(homography.matrix, glm::mat4(1.0f));
        EXPECT_EQ(homography.inverse, glm::mat4(1.0f));
        EXPECT_TRUE(std::isfinite(homography.smallestW));
    }
}

} // namespace
