/*
 * Reuses an effect's own frame buffer while its size and depth still fit, and otherwise replaces
 * it with a freshly cleared one.
 */
#include "plugins/effects/common/OwnedTarget.h"

#include "engine/plugins/EngineFbo.h"

bool ensureOwnedTarget(std::shared_ptr<quenlark::lumatrope::Fbo>& target, glm::ivec2 size, bool float32) {
    if (!quenlark::lumatrope::needsResize(target, size) && target->isFloat32() == float32)
        return false;
    target = makeEngineFbo(size, float32);
    target->clear();
    return true;
}
