/*
 * Forwards each call to an implementation the current renderer makes. When making it throws, the
 * error is logged once and impl stays empty.
 */
#include "render/PolygonProcessor.h"

#include "render/PassCreation.h"
#include "render/Renderer.h"

namespace quenlark::lumatrope {

PolygonProcessor::PolygonProcessor() {
    try {
        impl = rendererForPasses().createPolygonProcessor();
    } catch (const std::exception& error) {
        writePassCreationError("polygon pass", error);
    }
}

PolygonProcessor::~PolygonProcessor() = default;

void PolygonProcessor::setColor(glm::vec4 color) {
    // impl is null after a failed construction, so each call checks it and then does nothing.
    if (impl)
        impl->setColor(color);
}

void PolygonProcessor::draw(const std::shared_ptr<Fbo>& target, const std::vector<glm::vec2>& vertices,
                            const std::vector<std::uint32_t>& indices) {
    if (impl)
        impl->draw(target, vertices, indices);
}

} // namespace quenlark::lumatrope
