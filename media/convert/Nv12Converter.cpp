#include "media/convert/Nv12Converter.h"

#include "foundation/diagnostics/Console.h"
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
    auto target = takeTarget(size);
    upload(data, size, pitch, *layout);
    pass.draw(target);
    return target->getColorTexture();
}

std::shared_ptr<Fbo> Nv12Converter::takeTarget(glm::ivec2 size) {
    std::erase_if(targets, [size](const auto& target) { return target->getSize() != size; });
    for (const auto& target : targets) {
        // Only this list and the frame buffer itself hold it: no frame shows it any more.
        if (target.use_count() == 1 && target->getColorTexture().use_count() == 2)
            return target;
    }
    auto target = Renderer::getInstance()->createFbo(size, outputFormat);
    if (targets.size() < keptTargets)
        targets.push_back(target);
    return target;
}

// Sends both planes with the decoder's pitch as the row length, so no row is repacked.
void Nv12Converter::upload(const std::uint8_t* data, glm::ivec2 size, std::int32_t pitch,
                           const Nv12Layout& layout) {
    static const foundation::Symbol tex1("tex1");
    if (!luma || luma->getSize() != size) {
        luma = std::make_shared<OpenGLTexture>(data, GL_RED, GL_RED, size, pitch, planeFormat);
        chroma = std::make_shared<OpenGLTexture>(data + layout.chromaOffset, GL_RG, GL_RG, layout.chromaSize,
                                                 layout.chromaRowLength, planeFormat);
        pass.setInputTexture(luma);
        pass.setTexture(tex1, chroma);
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
    glBindTexture(GL_TEXTURE_2D, luma->getId());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.x, size.y, GL_RED, GL_UNSIGNED_BYTE, data);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, layout.chromaRowLength);
    glBindTexture(GL_TEXTURE_2D, chroma->getId());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layout.chromaSize.x, layout.chromaSize.y, GL_RG, GL_UNSIGNED_BYTE,
                    data + layout.chromaOffset);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

} // namespace quenlark::lumatrope
