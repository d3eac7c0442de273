/*
 * Checks the tessellator through the order of calls it needs: add one or more flat x,y contours,
 * then tesselate under the odd winding rule. That returns vertex positions plus a flat index list,
 * read three at a time as triangles. The tests add up the triangle areas to see which regions are
 * filled, and check that every index is in range. They also check where the crossing vertex of a
 * self-intersecting contour lands, that non-finite coordinates throw runtime_error, and that no
 * contour gives empty output.
 */
#include "platform/tess/Tesselator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

// One four-point contour with what it should give: how many triangles, optionally how many
// vertices, and the total filled area.
struct Case {
    std::string name;
    // Eight floats laid out as x0, y0, x1, y1, and so on.
    std::vector<float> points;
    std::size_t triangles;
    std::optional<std::size_t> vertices; // unchecked when empty
    float area;
};

// Half the absolute cross product of the edges a→b and a→c, so the result does not depend on which
// way the triangle turns. For example, (0,0), (2,0), (0,1) gives |2·1 − 0·0| / 2 = 1.
float triangleArea(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0f;
}

// Four-point contours as the crop effect hands them over, in clip coordinates.
TEST(Tesselator, TriangulatesQuadrilateralsByTheOddRule) {
    const std::vector<Case> cases{
        {"convex", {-1, 1, 1, 1, 1, -1, -1, -1}, 2, 4, 4.0f},
        {"convex, turning the other way", {-1, -1, 1, -1, 1, 1, -1, 1}, 2, 4, 4.0f},
        {"concave", {-1, 1, 0, 0, 1, 1, 0, -1}, 2, 4, 1.0f},
        // Upper left, upper right, lower left, lower right: the edges cross at the centre,
        // which becomes a fifth vertex, and both lobes are filled.
        {"bow tie", {-1, 1, 1, 1, -1, -1, 1, -1}, 2, 5, 2.0f},
        {"collinear", {-1, -1, 0, 0, 1, 1, 0.5f, 0.5f}, 0, 4, 0.0f},
        {"one point four times", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 0, {}, 0.0f},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Tesselator tesselator;
        // The count is points, not floats: four points read from the eight floats.
        tesselator.addContour(testCase.points.data(), 4);
        auto [vertices, indices] = tesselator.tesselate(WindingRule::Odd);
        // ASSERT returns from the whole test body, not just this case, so a wrong triangle count
        // ends every later case too.
        ASSERT_EQ(indices.size(), testCase.triangles * 3);
        if (testCase.vertices) {
            EXPECT_EQ(vertices.size(), *testCase.vertices);
        }
        float area = 0.0f;
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            // Each index is checked against the vertex count before it is used, so a bad index
            // fails the test instead of reading past the vector.
            ASSERT_LT(indices[i + 2], vertices.size());
            ASSERT_LT(std::max(indices[i], indices[i + 1]), vertices.size());
            area += triangleArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        }
        // The concave dart (-1,1), (0,0), (1,1), (0,-1) has a shoelace area of |0 + 0 − 1 − 1| / 2
        // = 1. Each lobe of the bow tie is a triangle with base 2 and height 1, so the two lobes
        // give 1 + 1 = 2.
        EXPECT_NEAR(area, testCase.area, 1e-5f);
    }
}

TEST(Tesselator, PlacesTheCrossingWhereTheEdgesMeet) {
    const float bowTie[] = {0, 1, 2, 1, 0, 0, 2, 0};
    Tesselator tesselator;
    tesselator.addContour(bowTie, 4);
    auto vertices = tesselator.tesselate(WindingRule::Odd).first;
    ASSERT_EQ(vertices.size(), 5u);
    // The edges (2,1)→(0,0) and (2,0)→(0,1) meet at (1, 0.5). The crossing is expected as index 4,
    // after the four input points.
    EXPECT_NEAR(vertices[4].x, 1.0f, 1e-6f);
    EXPECT_NEAR(vertices[4].y, 0.5f, 1e-6f);
}

TEST(Tesselator, OddRuleLeavesTheOverlapOfTwoContoursOpen) {
    const float outer[] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float inner[] = {1, 1, 3, 1, 3, 3, 1, 3};
    Tesselator tesselator;
    tesselator.addContour(outer, 4);
    tesselator.addContour(inner, 4);
    auto [vertices, indices] = tesselator.tesselate(WindingRule::Odd);
    float area = 0.0f;
    for (std::size_t i = 0; i < indices.size(); i += 3)
        area += triangleArea(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
    // The outer square is 16 and the inner square 4. Under the odd rule the inner square is
    // covered twice and left unfilled, so 16 − 4 = 12.
    EXPECT_NEAR(area, 12.0f, 1e-5f);
}

TEST(Tesselator, FailsOnCoordinatesItCannotPlace) {
    const float nan = std::nanf("");
    const float infinity = std::numeric_limits<float>::infinity();
    for (float bad : {nan, infinity, -infinity}) {
        const float points[] = {0, 0, 1, 0, 1, bad, 0, 1};
        Tesselator tesselator;
        tesselator.addContour(points, 4);
        // Streaming `bad` into the assertion adds the offending value to the failure message.
        EXPECT_THROW(tesselator.tesselate(WindingRule::Odd), std::runtime_error) << bad;
    }
}

TEST(Tesselator, NoContourGivesNoTriangles) {
    Tesselator tesselator;
    auto [vertices, indices] = tesselator.tesselate(WindingRule::Odd);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
}

} // namespace
} // namespace quenlark::lumatrope
