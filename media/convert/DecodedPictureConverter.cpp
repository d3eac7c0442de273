/*
 * Converts a decoded picture on the graphics device. convert() refuses empty or oversized pictures
 * and takes a free target buffer of the picture's size. It then either uploads three sample planes
 * for the planes shader, or uploads the packed pixels for the opaque-picture shader. The plane and
 * packed textures are kept as members and refilled in place while the size (and, for planes, the
 * depth) stays the same, so a run of same-sized frames makes no new textures. The colour matrix
 * and zero point come from PictureColours for each picture.
 */
#include "media/convert/DecodedPictureConverter.h"

#include "foundation/diagnostics/Console.h"
#include "media/convert/PictureColours.h"
#include "media/convert/VideoPlanes.h"
#include "render/Renderer.h"
#include "render/ShaderStagePairs.h"

#include <epoxy/gl.h>

#include <string>

namespace quenlark::lumatrope {

namespace {

namespace media = platform::media;

// 16-bit planes keep the samples in their low bits: a sample of `depth` bits at its largest
// reads as (2^depth - 1) / 65535.
float sampleScaleFor(int depth) {
    // For depth 10 the factor is 65535 / 1020, about 64.25, so a sample of 1020 (255 moved up two
    // bits) reads as 1.0. Depths of 8 and below need no scale.
    return depth > 8 ? 65535.0f / (255.0f * float(1 << (depth - 8))) : 1.0f;
}

struct PlaneUpload {
    GLenum internalFormat;
    GLenum pixelType;
    int rowLength;
};

PlaneUpload uploadOf(const media::DecodedPicture& picture, const media::DecodedPicture::Plane& plane) {
    const int bytes = picture.getBytesPerSample();
    // Two-byte samples go to 16-bit red textures. The row length counts samples, not bytes, so a
    // pitch of 2048 bytes at 2 bytes per sample gives 1024.
    return {GLenum(bytes == 2 ? GL_R16 : GL_R8), GLenum(bytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE),
            plane.pitch / bytes};
}

PictureColours coloursOf(const media::DecodedPicture& picture) {
    // Rgb passes through as it is and full-range YUV gets BT.601 in full range; any other value
    // gets BT.601 in video range.
    switch (picture.getColours()) {
    case media::DecodedPicture::Colours::Rgb:
        return PictureColours::rgb();
    case media::DecodedPicture::Colours::FullRangeYuv:
        return PictureColours::bt601(true);
    default:
        return PictureColours::bt601(false);
    }
}

} // namespace

DecodedPictureConverter::DecodedPictureConverter()
    : planesPass(shaderStagePairs::videoPlanes.vertex, shaderStagePairs::videoPlanes.fragment),
      packedPass(shaderStagePairs::opaquePicture.vertex, shaderStagePairs::opaquePicture.fragment) {}

std::shared_ptr<Texture> DecodedPictureConverter::convert(const media::DecodedPicture& picture) {
    // fits() is checked before take(), so a refused picture never claims a target buffer.
    if (picture.isEmpty() || !fits(picture))
        return {};
    auto target = targets.take(picture.getSize());
    if (picture.getLayout() == media::DecodedPicture::Layout::Packed)
        drawPacked(picture, target);
    else
        drawPlanes(picture, target);
    // The texture handed out belongs to the target itself. While anyone holds it, take() counts
    // that buffer as busy and will not draw into it.
    return target->getColorTexture();
}

bool DecodedPictureConverter::fits(const media::DecodedPicture& picture) const {
    // Without a renderer no texture can be made, so the picture is refused without a message.
    if (Renderer::getInstance() == nullptr)
        return false;
    const glm::ivec2 size = picture.getSize();
    if (size.x <= maximumTextureSize() && size.y <= maximumTextureSize())
        return true;
    foundation::Console::write(foundation::ConsoleMessage(
        2, "Refused a video frame of " + std::to_string(size.x) + " x " + std::to_string(size.y) +
               " pixels: the picture is larger than the graphics device allows"));
    return false;
}

void DecodedPictureConverter::drawPlanes(const media::DecodedPicture& picture,
                                         const std::shared_ptr<Fbo>& target) {
    // The planes are uploaded first so that planes[1] and planeDepth, read below for the uniforms,
    // describe this picture.
    uploadPlanes(picture);
    static const foundation::Symbol tex1("tex1"), tex2("tex2"), sampleScale("sampleScale"),
        chromaScale("chromaScale"), toRgb("toRgb"), zero("zero");
    const PictureColours colours = coloursOf(picture);
    planesPass.setInputTexture(planes[0]);
    planesPass.setTexture(tex1, planes[1]);
    planesPass.setTexture(tex2, planes[2]);
    planesPass.setUniform(sampleScale, sampleScaleFor(planeDepth));
    planesPass.setUniform(
        chromaScale, subsampledPlaneScale(picture.getSize(), planes[1]->getSize(), picture.getSubsampling()));
    planesPass.setUniform(toRgb, colours.toRgb);
    planesPass.setUniform(zero, colours.zero);
    planesPass.draw(target);
}

// The pixels sent into the texture kept, or a new one where the size changed, with the
// decoder's pitch as the row length.
void DecodedPictureConverter::drawPacked(const media::DecodedPicture& picture,
                                         const std::shared_ptr<Fbo>& target) {
    const auto plane = picture.getPlane(0);
    // Bgra pictures are uploaded as GL_BGRA so the driver reorders the bytes; any other byte order
    // is taken as RGBA.
    const GLenum order = picture.getByteOrder() == media::DecodedPicture::ByteOrder::Bgra ? GL_BGRA : GL_RGBA;
    if (packed && packed->getSize() == plane.size)
        packed->replacePixels(plane.data, order, plane.pitch / 4, 4);
    else
        packed = std::make_shared<OpenGLTexture>(plane.data, order, GL_RGBA8, plane.size, plane.pitch / 4,
                                                 videoPlaneFormat, 4);
    packedPass.setInputTexture(packed);
    packedPass.draw(target);
}

// New planes where the size or depth changed; otherwise the samples are sent into the ones
// kept, each plane with the decoder's pitch as its row length, so no row is repacked.
void DecodedPictureConverter::uploadPlanes(const media::DecodedPicture& picture) {
    // planes[0] is null until the first upload, which forces new textures. Only the luma plane and
    // plane 1 are compared, so plane 2 is kept whenever plane 1 is.
    const bool keep = planes[0] && planes[0]->getSize() == picture.getSize() &&
                      planes[1]->getSize() == picture.getPlane(1).size && planeDepth == picture.getBitDepth();
    // Set only after the comparison above, which needs the old depth.
    planeDepth = picture.getBitDepth();
    for (int index = 0; index < 3; ++index) {
        const auto plane = picture.getPlane(index);
        const auto how = uploadOf(picture, plane);
        // Kept textures get the new samples in place, with the same row-length rule as new ones.
        if (keep)
            planes[index]->replacePixels(plane.data, GL_RED, how.rowLength, 1, how.pixelType);
        else
            planes[index] =
                std::make_shared<OpenGLTexture>(plane.data, GL_RED, how.internalFormat, plane.size,
                                                how.rowLength, videoPlaneFormat, 1, how.pixelType);
    }
}

} // namespace quenlark::lumatrope
