/*
 * Binds a named handle to the server the OutputManager shares under that name and forwards draws
 * to it. Full-size handles pass the source straight through. Preview handles first draw the
 * source, fitted, into their own small framebuffer with a Replace blend, then hand that
 * framebuffer to the server.
 */
#include "media/outputs/SyphonOutput.h"

#include "media/outputs/OutputManager.h"
#include "render/Renderer.h"

#include <algorithm>

namespace quenlark::lumatrope {

SyphonOutput::SyphonOutput(const std::string& name, bool full) : fullSize(full) {
    if (auto* manager = OutputManager::getInstance())
        server = manager->getOrCreateServer(foundation::Symbol(name));
    if (!fullSize)
        previewBlend = std::make_unique<BlendProcessor>(BlendProcessorMode::Replace);
}

glm::ivec2 SyphonOutput::previewSize(glm::ivec2 sourceSize) {
    float w = static_cast<float>(sourceSize.x);
    float h = static_cast<float>(sourceSize.y);
    // For example, 1920x1080 gives a scale of 336/1920 = 0.175 and a preview of 336x189; a 200x100
    // source keeps a scale of 1 and its own size.
    float scale = std::min(1.0f, static_cast<float>(previewLongerSide) / std::max(w, h));
    // For example, 3000x4 gives 336x0.448, and the truncated 0 becomes 1.
    return {std::max(1, static_cast<int>(scale * w)), std::max(1, static_cast<int>(scale * h))};
}

glm::vec4 SyphonOutput::fitRect(glm::ivec2 sourceSize, glm::ivec2 preview) {
    float pw = static_cast<float>(preview.x);
    float ph = static_cast<float>(preview.y);
    float targetAspect = pw / ph;
    float sourceAspect = static_cast<float>(sourceSize.x) / static_cast<float>(sourceSize.y);
    // For example, a 100x100 source in a 336x189 preview: the target aspect of 1.78 exceeds 1, so
    // width and height are both 189, left is 73.5 and bottom is 0, giving {73.5, 0, 262.5, 189}.
    float width = targetAspect > sourceAspect ? ph * sourceAspect : pw;
    float height = targetAspect > sourceAspect ? ph : pw / sourceAspect;
    float left = (pw - width) * 0.5f;
    float bottom = (ph - height) * 0.5f;
    return {left, bottom, left + width, bottom + height};
}

void SyphonOutput::draw(const std::shared_ptr<Fbo>& source, float opacity, bool keepAlpha) {
    // The server is null when no OutputManager existed at construction.
    if (server == nullptr || source == nullptr)
        return;
    if (fullSize) {
        server->draw(source, opacity, keepAlpha);
        return;
    }
    glm::ivec2 size = source->getSize();
    auto* renderer = Renderer::getInstance();
    if (size.x < 1 || size.y < 1 || renderer == nullptr)
        return;
    glm::ivec2 preview = previewSize(size);
    if (needsResize(previewFbo, preview))
        previewFbo = renderer->createFbo(preview, TextureFormat{false, false, WrapMode::ClampToEdge, 1});
    // Blended at full opacity; the caller's opacity is applied once, in the server's draw.
    previewBlend->draw(previewFbo, source->getColorTexture(), 1.0f, fitRect(size, preview));
    server->draw(previewFbo, opacity, keepAlpha);
}

} // namespace quenlark::lumatrope
