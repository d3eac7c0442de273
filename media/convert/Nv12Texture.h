#pragma once

#include "media/convert/Nv12Layout.h"
#include "render/OpenGLTexture.h"
#include "render/Texture.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace quenlark::lumatrope {

// A video frame kept on the graphics device as the two planes of NV12 (video-range BT.601),
// top row first: the luma plane at the picture's size, one byte a pixel, and the interleaved
// chroma plane at half of it (rounded up), two bytes a pixel; less than half the memory of the RGBA
// picture. Shaders do not sample it as a colour picture: `Nv12Converter` draws it as one.
// Message thread, with the GL context current.
class Nv12Texture : public Texture {
  public:
    // Checks a frame in one buffer of `length` bytes (`size` the picture in pixels, `pitch`
    // the bytes between luma rows) before anything is read from it. A buffer that cannot hold
    // the picture as described, or a picture larger than the graphics device allows, gives a
    // console error and nothing; so does a missing renderer, silently.
    static std::optional<Nv12Layout> check(const std::uint8_t* data, std::uint32_t length, glm::ivec2 size,
                                           std::int32_t pitch);
    // The frame of such a buffer uploaded into new planes; empty when `check` refuses it.
    static std::shared_ptr<Nv12Texture> upload(const std::uint8_t* data, std::uint32_t length,
                                               glm::ivec2 size, std::int32_t pitch);

    // Uploads a frame whose buffer `check` accepted with that layout.
    Nv12Texture(const std::uint8_t* data, glm::ivec2 size, std::int32_t pitch, const Nv12Layout& layout);
    // Draws another frame of the same size, from a buffer `check` accepted, into the planes.
    void replace(const std::uint8_t* data, std::int32_t pitch, const Nv12Layout& layout);

    int getWidth() const override { return luma->getWidth(); }
    int getHeight() const override { return luma->getHeight(); }
    glm::ivec2 getSize() const override { return luma->getSize(); }
    glm::ivec4 getBounds() const override { return luma->getBounds(); }
    TexCoordRect getTexCoords() const override { return {0.0f, 1.0f, 1.0f, 0.0f}; }

    const std::shared_ptr<OpenGLTexture>& getLuma() const { return luma; }
    const std::shared_ptr<OpenGLTexture>& getChroma() const { return chroma; }
    // The bytes both planes take on the graphics device.
    std::size_t getByteSize() const;

  private:
    std::shared_ptr<OpenGLTexture> luma;
    std::shared_ptr<OpenGLTexture> chroma;
};

} // namespace quenlark::lumatrope
