/*
 * Draws sources into one framebuffer per server during a render step and hands that framebuffer's
 * colour texture to the frame sender at the end. The `drawn` flag links the two calls: draw clears
 * the framebuffer only while the flag is false, and send resets it, so the first draw after each
 * send starts from an empty picture and later draws composite on top.
 */
#include "media/outputs/OutputServer.h"

#include "render/OpenGLTexture.h"
#include "render/Renderer.h"

namespace quenlark::lumatrope {

OutputServer::OutputServer(const foundation::Symbol& name) {
    // The sender's name is the prefix followed by the symbol's text.
    sender.setSenderName((senderNamePrefix + name.toString()).c_str());
}

OutputServer::~OutputServer() {
    sender.releaseSender();
}

void OutputServer::draw(const std::shared_ptr<Fbo>& source, float opacity, bool keepAlpha) {
    auto* renderer = Renderer::getInstance();
    if (source == nullptr || renderer == nullptr)
        return;
    glm::ivec2 size = source->getSize();
    if (size.x < 1 || size.y < 1)
        return;
    if (needsResize(fbo, size))
        fbo = renderer->createFbo(size, TextureFormat{false, false, WrapMode::ClampToEdge, 1});
    auto texture = source->getColorTexture();
    // Cleared only on the first draw since the last send; later draws in the same frame add to
    // what is there.
    if (!drawn)
        fbo->clear();
    if (keepAlpha)
        alphaBlend.draw(fbo, texture, opacity, glm::vec2(size));
    else
        drawOpaque(texture, size, opacity);
    drawn = true;
}

void OutputServer::drawOpaque(const std::shared_ptr<Texture>& texture, glm::ivec2 size, float opacity) {
    // Built once, on the first call, and reused on every later frame.
    static const foundation::Symbol texDim = "vuTexDim0"_sym;
    static const foundation::Symbol drawSize = "uDrawSize"_sym;
    static const foundation::Symbol opacityName = "uOpacity"_sym;
    opaquePass.setUniform(drawSize, glm::vec2(size));
    opaquePass.setUniform(texDim, size);
    opaquePass.setUniform(opacityName, opacity);
    opaquePass.setInputTexture(texture);
    opaquePass.draw(fbo);
}

void OutputServer::send() {
    if (fbo == nullptr)
        return;
    // Only a colour texture that is an OpenGLTexture is sent, by its GL id and target with its
    // size.
    if (auto texture = std::dynamic_pointer_cast<OpenGLTexture>(fbo->getColorTexture()))
        sender.sendTexture(texture->getId(), texture->getTarget(), static_cast<unsigned>(texture->getWidth()),
                           static_cast<unsigned>(texture->getHeight()), true, 0);
    // Reset even when nothing was sent, so the next draw starts from an empty picture.
    drawn = false;
}

} // namespace quenlark::lumatrope
