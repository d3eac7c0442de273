/*
 * Converts one NV12 frame. The buffer is first checked against its stated size and pitch. Its
 * planes then go into a kept Nv12Texture, refilled in place while the frame size stays. The nv12
 * shader then draws them into a free target buffer.
 */
#include "media/convert/Nv12Converter.h"

#include "media/convert/PictureColours.h"
#include "render/ShaderStagePairs.h"

namespace quenlark::lumatrope {

Nv12Converter::Nv12Converter() : pass(shaderStagePairs::nv12.vertex, shaderStagePairs::nv12.fragment) {}

std::shared_ptr<Texture> Nv12Converter::convert(const std::uint8_t* data, std::uint32_t length,
                                                glm::ivec2 size, std::int32_t pitch) {
    // When the check fails, nothing is uploaded and no target buffer is taken.
    const auto layout = Nv12Texture::check(data, length, size, pitch);
    if (!layout)
        return {};
    auto target = targets.take(size);
    upload(data, size, pitch, *layout);
    draw(*planes, target);
    return target->getColorTexture();
}

void Nv12Converter::draw(const Nv12Texture& frame, const std::shared_ptr<Fbo>& target) {
    static const foundation::Symbol tex1("tex1"), chromaScale("chromaScale"), toRgb("toRgb"), zero("zero");
    // Built once, since every frame through this converter is treated as video-range BT.601.
    static const PictureColours colours = PictureColours::bt601(false);
    pass.setInputTexture(frame.getLuma());
    pass.setTexture(tex1, frame.getChroma());
    // NV12 chroma is subsampled two by two, so the scale maps each luma position onto the smaller
    // chroma plane.
    pass.setUniform(chromaScale, subsampledPlaneScale(frame.getSize(), frame.getChroma()->getSize(), {2, 2}));
    pass.setUniform(toRgb, colours.toRgb);
    pass.setUniform(zero, colours.zero);
    pass.draw(target);
}

std::shared_ptr<Fbo> Nv12Converter::makeTarget(glm::ivec2 size) {
    return ConversionTargets::make(size);
}

void Nv12Converter::upload(const std::uint8_t* data, glm::ivec2 size, std::int32_t pitch,
                           const Nv12Layout& layout) {
    // A new texture is made only when the size changed. The layout is passed on every frame, since
    // its chroma offset depends on the buffer's length as well as the size.
    if (planes && planes->getSize() == size)
        planes->replace(data, pitch, layout);
    else
        planes = std::make_shared<Nv12Texture>(data, size, pitch, layout);
}

} // namespace quenlark::lumatrope
