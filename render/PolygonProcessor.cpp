#include "render/PolygonProcessor.h"

#include "render/Renderer.h"

namespace quenlark::lumatrope {

PolygonProcessor::PolygonProcessor() : impl(Renderer::getInstance()->createPolygonProcessor()) {}

PolygonProcessor::~PolygonProcessor() = default;

void PolygonProcessor::setColor(glm::vec4 color) {
    impl->setColor(color);
}

void PolygonProcessor::draw(const std::shared_ptr<Fbo>& target, const std::vector<glm::vec2>& vertices,
                            const std::vector<std::uint32_t>& indices) {
    impl->draw(target, vertices, indices);
}

} // namespace quenlark::lumatrope
