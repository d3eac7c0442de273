/*
 * Creates both buffers of the pair at once, each through makeEngineFbo.
 */
#include "engine/plugins/DoubleBuffer.h"

#include "engine/plugins/EngineFbo.h"

DoubleBuffer::DoubleBuffer(glm::ivec2 size, bool float32)
    : first(makeEngineFbo(size, float32)), second(makeEngineFbo(size, float32)) {}
