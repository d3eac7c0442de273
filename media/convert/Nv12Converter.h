#pragma once

#include "render/ShaderProcessor.h"
#include "render/Texture.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace quenlark::lumatrope {

// Turns one NV12 frame (video-range BT.601) into an RGBA texture with a shader pass, on
// the message thread with the GL context current. Used by the video readers, the capture
// devices and the video sampler.
class Nv12Converter {
  public:
    // Builds the pass ("pass.vert" with "nv12.frag") with the current renderer.
    Nv12Converter();

    Nv12Converter(const Nv12Converter&) = delete;
    Nv12Converter& operator=(const Nv12Converter&) = delete;

    // `data` and `length` are the whole frame in one buffer, `size` the picture in pixels,
    // `pitch` the bytes between luma rows. Returns a new 8-bit texture of `size`, top row
    // first (flipped). A buffer that cannot hold the picture as described is refused
    // before anything is read from it: a console error and an empty pointer.
    std::shared_ptr<Texture> convert(const std::uint8_t* data, std::uint32_t length, glm::ivec2 size,
                                     std::int32_t pitch);

  private:
    ShaderProcessor pass;
};

} // namespace quenlark::lumatrope
