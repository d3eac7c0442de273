/*
 * Forwards blend draws to an implementation that the current renderer makes; when making it
 * throws, the error is written, impl stays empty and draw does nothing.
 */
#include "render/BlendProcessor.h"

#include "render/PassCreation.h"
#include "render/Renderer.h"

namespace quenlark::lumatrope {

BlendProcessor::BlendProcessor(BlendProcessorMode mode) {
    try {
        impl = rendererForPasses().createBlendProcessor(mode);
    } catch (const std::exception& error) {
        writePassCreationError("blend pass", error);
    }
}

BlendProcessor::~BlendProcessor() = default;

void BlendProcessor::draw(const std::shared_ptr<Fbo>& target, const std::shared_ptr<Texture>& texture,
                          float opacity, glm::vec4 rect) {
    if (impl)
        impl->draw(target, texture, opacity, rect);
}

} // namespace quenlark::lumatrope
