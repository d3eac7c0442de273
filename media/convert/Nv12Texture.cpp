/*
 * Validates an NV12 frame buffer and uploads it as two textures: the luma plane and the
 * interleaved chroma plane, both read from one buffer at different offsets. `check` must run
 * first. It gets the plane layout from `Nv12Layout::describe`, then requires a renderer and a
 * picture no larger than the device's largest texture side. `upload` and the pool build or refill
 * planes only with the layout `check` returns, and `replace` reuses existing planes for a frame of
 * the same size.
 */
#include "media/convert/Nv12Texture.h"

#include "foundation/diagnostics/Console.h"
#include "media/convert/VideoPlanes.h"
#include "render/Renderer.h"

#include <epoxy/gl.h>

#include <string>

namespace quenlark::lumatrope {

namespace {

// How the picture is stored: top row first.
constexpr TextureFormat pictureFormat{true, false, WrapMode::ClampToEdge, 1};

// Builds one console line with the frame's size, pitch and length, so each refused frame can be
// told apart from the others.
void reportRefusedFrame(std::uint32_t length, glm::ivec2 size, std::int32_t pitch,
                        const std::string& reason) {
    foundation::Console::write(foundation::ConsoleMessage(
        2, "Refused a video frame of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " pixels with pitch " + std::to_string(pitch) + " in " + std::to_string(length) +
               " bytes: " + reason));
}

} // namespace

std::optional<Nv12Layout> Nv12Texture::check(const std::uint8_t* data, std::uint32_t length, glm::ivec2 size,
                                             std::int32_t pitch) {
    const auto layout = Nv12Layout::describe(length, size, pitch);
    // A null buffer gets the same reason as a layout that does not fit, so one message covers both
    // cases.
    if (data == nullptr || !layout) {
        reportRefusedFrame(length, size, pitch, "the buffer does not hold an NV12 picture of that size");
        return std::nullopt;
    }
    // This runs before `maximumTextureSize`, which queries GL; without a renderer the frame is
    // refused with no console message.
    if (Renderer::getInstance() == nullptr)
        return std::nullopt;
    // Only the luma size is compared, since the chroma plane is half of it rounded up and so never
    // larger. For example, 4097 x 2160 is refused on a device that allows 4096.
    if (size.x > maximumTextureSize() || size.y > maximumTextureSize()) {
        reportRefusedFrame(length, size, pitch, "the picture is larger than the graphics device allows");
        return std::nullopt;
    }
    return layout;
}

std::shared_ptr<Nv12Texture> Nv12Texture::upload(const std::uint8_t* data, std::uint32_t length,
                                                 glm::ivec2 size, std::int32_t pitch) {
    const auto layout = check(data, length, size, pitch);
    if (!layout)
        return nullptr;
    return std::make_shared<Nv12Texture>(data, size, pitch, *layout);
}

// Both planes are sent with the decoder's pitch as the row length, so no row is repacked.
Nv12Texture::Nv12Texture(const std::uint8_t* data, glm::ivec2 size, std::int32_t pitch,
                         const Nv12Layout& layout)
    : Texture(pictureFormat),
      luma(std::make_shared<OpenGLTexture>(data, GL_RED, GL_RED, size, pitch, videoPlaneFormat)),
      chroma(std::make_shared<OpenGLTexture>(data + layout.chromaOffset, GL_RG, GL_RG, layout.chromaSize,
                                             layout.chromaRowLength, videoPlaneFormat)) {}

void Nv12Texture::replace(const std::uint8_t* data, std::int32_t pitch, const Nv12Layout& layout) {
    luma->replacePixels(data, GL_RED, pitch);
    chroma->replacePixels(data + layout.chromaOffset, GL_RG, layout.chromaRowLength);
}

std::size_t Nv12Texture::getByteSize() const {
    const auto area = [](const OpenGLTexture& plane) {
        return static_cast<std::size_t>(plane.getWidth()) * static_cast<std::size_t>(plane.getHeight());
    };
    // Counts one byte per luma sample and two per chroma sample. For 1920 x 1080 that is 2073600 +
    // 2 * (960 * 540) = 3110400 bytes, the figure the pool weighs against its limit.
    return area(*luma) + 2 * area(*chroma);
}

} // namespace quenlark::lumatrope
