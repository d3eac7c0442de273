#include "engine/plugins/DoubleBuffer.h"

#include "engine/plugins/CurrentRenderer.h"

namespace {

std::shared_ptr<quenlark::lumatrope::Fbo> makeBuffer(glm::ivec2 size, bool float32) {
    auto& renderer = currentRenderer();
    return float32 ? renderer.createFbo(size) : renderer.createFbo(size, engine8BitFormat);
}

} // namespace

DoubleBuffer::DoubleBuffer(glm::ivec2 size, bool float32)
    : first(makeBuffer(size, float32)), second(makeBuffer(size, float32)) {}
