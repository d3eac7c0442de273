#pragma once

#include "media/convert/ConversionTargets.h"
#include "platform/media/DecodedPicture.h"
#include "render/OpenGLTexture.h"
#include "render/ShaderProcessor.h"
#include "render/Texture.h"

#include <array>
#include <memory>

namespace quenlark::lumatrope {

// Turns pictures kept as decoded (three planes of video-range BT.601 YUV, 8 to 16 bits a
// sample) into RGBA textures with a shader pass: the planes are sent to the graphics device
// as they are and converted there, so the processor neither reads nor writes the picture.
// Draws what `Nv12Converter` draws from the same picture written as NV12. Message thread,
// with the GL context current.
class DecodedPictureConverter {
  public:
    // Builds the pass ("pass.vert" with "yuvPlanes.frag") with the current renderer.
    DecodedPictureConverter();

    DecodedPictureConverter(const DecodedPictureConverter&) = delete;
    DecodedPictureConverter& operator=(const DecodedPictureConverter&) = delete;

    // An 8-bit texture of the picture's size, top row first (flipped), that nobody else
    // holds. A picture larger than the graphics device allows gives a console error and an
    // empty pointer; so does a missing renderer, silently.
    std::shared_ptr<Texture> convert(const platform::media::DecodedPicture& picture);

  private:
    bool fits(const platform::media::DecodedPicture& picture) const;
    void upload(const platform::media::DecodedPicture& picture);

    ShaderProcessor pass;
    ConversionTargets targets;
    // The three planes, kept while the picture's size and depth stay.
    std::array<std::shared_ptr<OpenGLTexture>, 3> planes;
    int planeDepth = 0;
};

} // namespace quenlark::lumatrope
