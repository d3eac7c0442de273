#pragma once

#include "media/convert/ConversionTargets.h"
#include "platform/media/DecodedPicture.h"
#include "render/OpenGLTexture.h"
#include "render/ShaderProcessor.h"
#include "render/Texture.h"

#include <array>
#include <memory>

namespace quenlark::lumatrope {

// Turns pictures kept as decoded (see DecodedPicture) into RGBA textures with a shader pass:
// the planes or the packed pixels are sent to the graphics device as they are and
// converted there, so the processor neither reads nor writes the picture. Each picture
// keeps its own colour resolution and range: YUV through BT.601 in its range, RGB as it
// is; alpha is 1. Message thread, with the GL context current.
class DecodedPictureConverter {
  public:
    // Builds the passes ("pass.vert" with "videoPlanes.frag" and with "opaquePicture.frag")
    // with the current renderer.
    DecodedPictureConverter();

    DecodedPictureConverter(const DecodedPictureConverter&) = delete;
    DecodedPictureConverter& operator=(const DecodedPictureConverter&) = delete;

    // An 8-bit texture of the picture's size, top row first (flipped), that nobody else
    // holds. A picture larger than the graphics device allows gives a console error and an
    // empty pointer; so does a missing renderer, silently.
    std::shared_ptr<Texture> convert(const platform::media::DecodedPicture& picture);

  private:
    bool fits(const platform::media::DecodedPicture& picture) const;
    void drawPlanes(const platform::media::DecodedPicture& picture, const std::shared_ptr<Fbo>& target);
    void drawPacked(const platform::media::DecodedPicture& picture, const std::shared_ptr<Fbo>& target);
    void uploadPlanes(const platform::media::DecodedPicture& picture);

    ShaderProcessor planesPass;
    ShaderProcessor packedPass;
    ConversionTargets targets;
    // The three planes, kept while the picture's size and depth stay.
    std::array<std::shared_ptr<OpenGLTexture>, 3> planes;
    int planeDepth = 0;
    // The packed pixels, kept while the picture's size stays.
    std::shared_ptr<OpenGLTexture> packed;
};

} // namespace quenlark::lumatrope
