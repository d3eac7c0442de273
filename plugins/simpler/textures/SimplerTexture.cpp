/*
 * Estimates the device memory one kept frame takes, asking NV12 planes for their own size and
 * counting pixels for any other picture.
 */
#include "plugins/simpler/textures/SimplerTexture.h"

#include "media/convert/Nv12Texture.h"

namespace quenlark::lumatrope {

std::size_t SimplerTexture::byteSize() const {
    if (!texture)
        return 0;
    if (const auto* planes = dynamic_cast<const Nv12Texture*>(texture.get()))
        return planes->getByteSize();
    // For example, a 1920 x 1080 picture that is not float comes to 1920 * 1080 * 4 = 8,294,400
    // bytes.
    const std::size_t bytesPerPixel = texture->getFormat().float32 ? 16 : 4;
    return static_cast<std::size_t>(texture->getWidth()) * static_cast<std::size_t>(texture->getHeight()) *
           bytesPerPixel;
}

} // namespace quenlark::lumatrope
