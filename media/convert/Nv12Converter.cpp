#include "media/convert/Nv12Converter.h"

#include "foundation/diagnostics/Console.h"
#include "media/convert/Nv12Layout.h"
#include "render/OpenGLTexture.h"
#include "render/Renderer.h"

#include <epoxy/gl.h>

#include <string>

namespace quenlark::lumatrope {

namespace {

constexpr TextureFormat planeFormat{false, false, WrapMode::ClampToEdge, 1};
constexpr TextureFormat outputFormat{true, false, WrapMode::ClampToEdge, 1};

void reportRefusedFrame(std::uint32_t length, glm::ivec2 size, std::int32_t pitch,
                        const std::string& reason) {
    foundation::Console::write(foundation::ConsoleMessage(
        2, "Refused a video frame of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " pixels with pitch " + std::to_string(pitch) + " in " + std::to_string(length) +
               " bytes: " + reason));
}

int maximumTextureSize() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest;
}

} // namespace

Nv12Converter::Nv12Converter() : pass("pass.vert", "nv12.frag") {}

std::shared_ptr<Texture> Nv12Converter::convert(const std::uint8_t* data, std::uint32_t length,
                                                glm::ivec2 size, std::int32_t pitch) {
    Renderer* renderer = Renderer::getInstance();
    const auto layout = Nv12Layout::describe(length, size, pitch);
    if (data == nullptr || !layout) {
        reportRefusedFrame(length, size, pitch, "the buffer does not hold an NV12 picture of that size");
        return {};
    }
    if (renderer == nullptr)
        return {};
    if (size.x > maximumTextureSize() || size.y > maximumTextureSize()) {
        reportRefusedFrame(length, size, pitch, "the picture is larger than the graphics device allows");
        return {};
    }
    auto target = renderer->createFbo(size, outputFormat);
    auto luma = std::make_shared<OpenGLTexture>(data, GL_RED, GL_RED, size, pitch, planeFormat);
    auto chroma = std::make_shared<OpenGLTexture>(data + layout->chromaOffset, GL_RG, GL_RG,
                                                  layout->chromaSize, layout->chromaRowLength, planeFormat);
    static const foundation::Symbol tex1("tex1");
    pass.setInputTexture(luma);
    pass.setTexture(tex1, chroma);
    pass.draw(target);
    pass.setInputTexture(nullptr);
    pass.setTexture(tex1, nullptr);
    return target->getColorTexture();
}

} // namespace quenlark::lumatrope
