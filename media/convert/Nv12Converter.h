#pragma once

#include "media/convert/ConversionTargets.h"
#include "media/convert/Nv12Texture.h"
#include "render/Fbo.h"
#include "render/ShaderProcessor.h"
#include "render/Texture.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace quenlark::lumatrope {

// Turns NV12 frames (video-range BT.601) into RGBA textures with a shader pass, on the
// message thread with the GL context current. Used by the video readers, the capture
// devices and the video sampler.
class Nv12Converter {
  public:
    // Builds the pass ("pass.vert" with "nv12.frag") with the current renderer.
    Nv12Converter();

    Nv12Converter(const Nv12Converter&) = delete;
    Nv12Converter& operator=(const Nv12Converter&) = delete;

    // `data` and `length` are the whole frame in one buffer, `size` the picture in pixels,
    // `pitch` the bytes between luma rows. Returns an 8-bit texture of `size`, top row first
    // (flipped), that nobody else holds: a texture returned earlier is drawn into again only
    // once every holder has let it go. A buffer that cannot hold the picture as described
    // is refused before anything is read from it: a console error and an empty pointer.
    std::shared_ptr<Texture> convert(const std::uint8_t* data, std::uint32_t length, glm::ivec2 size,
                                     std::int32_t pitch);
    // Draws a frame kept as its planes over the whole of `target`, a buffer of the frame's
    // size made by `makeTarget`.
    void draw(const Nv12Texture& frame, const std::shared_ptr<Fbo>& target);
    // An 8-bit buffer of `size` for `draw`, its texture flipped as the frames are.
    static std::shared_ptr<Fbo> makeTarget(glm::ivec2 size);

  private:
    void upload(const std::uint8_t* data, glm::ivec2 size, std::int32_t pitch, const Nv12Layout& layout);

    ShaderProcessor pass;
    ConversionTargets targets;
    // The two planes, kept while the picture size stays.
    std::shared_ptr<Nv12Texture> planes;
};

} // namespace quenlark::lumatrope
