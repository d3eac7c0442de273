#include "render/BlendProcessor.h"

#include "render/Renderer.h"

namespace quenlark::lumatrope {

BlendProcessor::BlendProcessor(BlendProcessorMode mode)
    : impl(Renderer::getInstance()->createBlendProcessor(mode)) {}

BlendProcessor::~BlendProcessor() = default;

void BlendProcessor::draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture,
                          float opacity, glm::vec4 rect) {
    impl->draw(target, texture, opacity, rect);
}

} // namespace quenlark::lumatrope
