/*
 * Computes where a frame lands in a target for each stretch mode; every mode but Stretch centres
 * the size it places.
 */
#include "engine/blend/StretchRect.h"

namespace {

glm::vec4 centred(glm::vec2 size, glm::vec2 target) {
    const glm::vec2 origin = (target - size) / 2.0f;
    return {origin.x, origin.y, origin.x + size.x, origin.y + size.y};
}

} // namespace

glm::vec4 stretchRect(glm::vec2 source, glm::vec2 target, StretchMode mode) {
    const float aspect = source.x / source.y;
    // Example: a 1920x1080 source (aspect 1.78) in a 1000x1000 target is not wider. Fit gives
    // 1000x562.5 at (0, 218.75, 1000, 781.25), and Fill gives 1777.8x1000 starting at x -388.9,
    // cropped at both sides.
    const bool targetWider = target.x / target.y > aspect;
    switch (mode) {
    case StretchMode::Fit:
        return centred(targetWider ? glm::vec2(target.y * aspect, target.y)
                                   : glm::vec2(target.x, target.x / aspect),
                       target);
    case StretchMode::Fill:
        return centred(targetWider ? glm::vec2(target.x, target.x / aspect)
                                   : glm::vec2(target.y * aspect, target.y),
                       target);
    case StretchMode::Stretch:
        return {0.0f, 0.0f, target.x, target.y};
    case StretchMode::Native:
        break;
    }
    return centred(source, target);
}

glm::vec4 fitRect(glm::vec2 source, glm::vec2 target) {
    return stretchRect(source, target, StretchMode::Fit);
}
