#include "media/convert/PictureColours.h"

namespace quenlark::lumatrope {

namespace {

// BT.601's weights of red and blue in luma.
constexpr double redWeight = 0.299;
constexpr double blueWeight = 0.114;
constexpr double greenWeight = 1.0 - redWeight - blueWeight;

} // namespace

PictureColours PictureColours::bt601(bool fullRange) {
    const double lumaGain = fullRange ? 1.0 : 255.0 / 219.0;
    const double chromaGain = fullRange ? 1.0 : 255.0 / 224.0;
    // Columns: what luma, the blue difference and the red difference each add to R, G, B.
    const double blueToBlue = 2.0 * (1.0 - blueWeight);
    const double redToRed = 2.0 * (1.0 - redWeight);
    const double blueToGreen = -blueToBlue * blueWeight / greenWeight;
    const double redToGreen = -redToRed * redWeight / greenWeight;
    PictureColours colours;
    colours.toRgb =
        glm::mat3(glm::vec3(float(lumaGain)),
                  glm::vec3(0.0f, float(blueToGreen * chromaGain), float(blueToBlue * chromaGain)),
                  glm::vec3(float(redToRed * chromaGain), float(redToGreen * chromaGain), 0.0f));
    colours.zero = glm::vec3(fullRange ? 0.0f : 16.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
    return colours;
}

PictureColours PictureColours::rgb() {
    return {};
}

glm::vec2 subsampledPlaneScale(glm::ivec2 size, glm::ivec2 planeSize, glm::ivec2 subsampling) {
    return glm::vec2(size) / glm::vec2(planeSize * subsampling);
}

} // namespace quenlark::lumatrope
