#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace quenlark::lumatrope {

// How a conversion pass turns the three components of a picture's samples, each on the
// 8-bit scale (0 to 1 for 0 to 255), into RGB: toRgb * (samples - zero).
struct PictureColours {
    glm::mat3 toRgb{1.0f};
    glm::vec3 zero{0.0f};

    // BT.601 YCbCr, luma first: in video range (luma 16 to 235, chroma 16 to 240) or in full
    // range (0 to 255); chroma is zero at 128 in both.
    static PictureColours bt601(bool fullRange);
    // Red, green and blue as they are.
    static PictureColours rgb();
};

// Where the pixel centres of a picture of `size` fall on a plane of `planeSize` samples,
// each covering `subsampling` pixels from the top left: the texture coordinates of the
// picture scaled by this land on the centre of the pixels each sample covers. A plane
// rounded up from an odd size covers a pixel more than the picture has.
glm::vec2 subsampledPlaneScale(glm::ivec2 size, glm::ivec2 planeSize, glm::ivec2 subsampling);

} // namespace quenlark::lumatrope
