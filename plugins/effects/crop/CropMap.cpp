/*
 * The corner pin effect: parameter messages fill a quadrilateral of four corners and an offset.
 * Depending on the device version, the corners arrive one per message or all together in one
 * packed message, and every corner update recomputes the homography. The device version also
 * chooses the shader stages of all three passes, once, in the constructor. Render picks the
 * mapping by the "type" value: crop draws twice through an owned intermediate frame buffer,
 * bilinear draws once, and perspective draws once with the homography or clears the target when
 * there is none.
 */
#include "plugins/effects/crop/CropMap.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "render/ShaderStagePairs.h"

#include <array>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::ShaderStagePair;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Devices from this version on send the corners and the offset together in "setCoords".
constexpr int packedCoordinatesVersion = 3;
// Devices before this version use the older composition of the shaders.
constexpr int currentShadersVersion = 2;

int versionOf(const Effect::DevicePointer& device) {
    // Without a device the version counts as 0, which selects the older shaders and the
    // one-corner-per-message parameters.
    return device ? device->getVersion() : 0;
}

ShaderStagePair perspectiveStages(const Effect::DevicePointer& device) {
    return versionOf(device) < currentShadersVersion ? pairs::deprecatedCropMapPersp : pairs::cropMapPersp;
}

ShaderStagePair bilinearStages(const Effect::DevicePointer& device) {
    return versionOf(device) < currentShadersVersion ? pairs::deprecatedCropMapBilinear
                                                     : pairs::cropMapBilinear;
}

glm::vec2 pairAt(const DeviceParam& parameter, std::size_t index) {
    // A value missing from the message reads as 0.
    return {parameter.getFloat(index, 0.0f), parameter.getFloat(index + 1, 0.0f)};
}

} // namespace

// The crop mapping draws twice per frame with different uniforms, so its second draw has a
// processor of its own.
CropMap::CropMap(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      perspectivePass(perspectiveStages(pluginDevice).vertex, perspectiveStages(pluginDevice).fragment),
      bilinearPass(bilinearStages(pluginDevice).vertex, bilinearStages(pluginDevice).fragment),
      secondBilinearPass(bilinearStages(pluginDevice).vertex, bilinearStages(pluginDevice).fragment) {}

void CropMap::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    static const Symbol typeName("type"), featherName("feather"), linkName("link"), wrapName("wrap"),
        invertName("invert");
    const int version = versionOf(getDevice());
    // Corner messages are handled first; readCornerParameter also claims the corner names that the
    // device's version ignores, so they never reach the checks below.
    if (readCornerParameter(name, *parameter, version))
        return;
    // Only a link value of 1 links the corners into an axis-aligned rectangle spanned by the top
    // left and bottom right corners.
    if (name == typeName)
        type = parameter->getInt(0, 0);
    else if (name == featherName)
        feather = parameter->getFloat(0, 0.0f);
    else if (name == linkName)
        quad.link = parameter->getInt(0, 0) == 1;
    else if (name == wrapName)
        wrap = parameter->getInt(0, 0);
    else if (name == invertName)
        invert = parameter->getInt(0, 0);
}

// True when the name is one of the corner parameters of the device's version.
bool CropMap::readCornerParameter(const Symbol& name, const DeviceParam& parameter, int version) {
    static const Symbol topLeft("topLeft"), topRight("topRight"), bottomLeft("bottomLeft"),
        bottomRight("bottomRight"), offset("offset"), setCoords("setCoords");
    if (version >= packedCoordinatesVersion) {
        // Packed devices send corners only in setCoords; the single corner names and offset are
        // swallowed without effect.
        if (name != setCoords)
            return name == topLeft || name == topRight || name == bottomLeft || name == bottomRight ||
                   name == offset;
        // The packed layout holds two floats each for offset, top left, top right, bottom right
        // and bottom left, so bottom right comes before bottom left.
        quad.offset = pairAt(parameter, 0);
        quad.topLeft = pairAt(parameter, 2);
        quad.topRight = pairAt(parameter, 4);
        quad.bottomRight = pairAt(parameter, 6);
        quad.bottomLeft = pairAt(parameter, 8);
        solve();
        return true;
    }
    if (name == offset) {
        quad.offset = pairAt(parameter, 0);
        return true;
    }
    glm::vec2* corner = name == topLeft       ? &quad.topLeft
                        : name == topRight    ? &quad.topRight
                        : name == bottomLeft  ? &quad.bottomLeft
                        : name == bottomRight ? &quad.bottomRight
                                              : nullptr;
    // An older device's setCoords is swallowed as well; any other name falls through to the
    // remaining parameters.
    if (corner == nullptr)
        return name == setCoords;
    *corner = pairAt(parameter, 0);
    solve();
    return true;
}

void CropMap::solve() {
    homography = solveHomography(textureCornersOf(quad), quad.offset);
}

int CropMap::clockwiseCornerCount() const {
    const TextureCorners c = textureCornersOf(quad);
    // Each triple is one corner between its two neighbours, walking bottom right, bottom left, top
    // left, top right; a corner counts when isCounterClockwise reports false for its turn.
    const std::array<std::array<glm::vec2, 3>, 4> turns{{{c.bottomRight, c.bottomLeft, c.topLeft},
                                                         {c.bottomLeft, c.topLeft, c.topRight},
                                                         {c.topLeft, c.topRight, c.bottomRight},
                                                         {c.topRight, c.bottomRight, c.bottomLeft}}};
    int count = 0;
    for (const auto& turn : turns)
        count += isCounterClockwise(turn[0], turn[1], turn[2]) ? 0 : 1;
    return count;
}

void CropMap::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                     const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // Types 0 and 1 both draw through bilinearPass, so its readiness stands for both; type 2 uses
    // perspectivePass.
    const bool drawable = (type == 2 ? perspectivePass : bilinearPass).getProcessor().canDraw();
    // An untouched quadrilateral with a feather of zero or more leaves the picture as it is; a
    // negative feather still draws.
    if ((quad.isNeutral() && feather >= 0.0f) || !drawable) {
        source->blitTo(target);
        return;
    }
    switch (type) {
    case 0:
        renderCrop(source, target);
        break;
    case 1:
        renderBilinear(source, target);
        break;
    case 2:
        renderPerspective(source, target);
        break;
    default:
        // No such mapping: the picture passes unchanged rather than leaving an old frame.
        source->blitTo(target);
        break;
    }
}

void CropMap::drawBilinear(VideoPluginShaderProcessor& pass, const BilinearDraw& draw,
                           const std::shared_ptr<Fbo>& input, const std::shared_ptr<Fbo>& target) {
    static const Symbol texDim("vuTexDim0"), featherName("usFeather"), tl("usTL"), tr("usTR"), bl("usBL"),
        br("usBR"), fill("uFill"), wrapName("uWrap"), warp("uWarp"), invertName("uInvert");
    const TextureCorners corners = textureCornersOf(quad);
    auto& processor = pass.getProcessor();
    // Every uniform is set on each call because bilinearPass serves both the inverted crop and the
    // bilinear mapping, with different values.
    processor.setUniform(texDim, input->getSize());
    processor.setUniform(featherName, draw.feather);
    processor.setUniform(tl, corners.topLeft);
    processor.setUniform(tr, corners.topRight);
    processor.setUniform(bl, corners.bottomLeft);
    processor.setUniform(br, corners.bottomRight);
    processor.setUniform(fill, draw.fill);
    processor.setUniform(wrapName, draw.wrap);
    processor.setUniform(warp, draw.warp);
    processor.setUniform(invertName, draw.invert);
    processor.setInputTexture(input->getColorTexture());
    processor.draw(target);
}

// Inverted, the outside of the quadrilateral stays in place and its inside is hidden.
// Otherwise the quadrilateral is stretched over an intermediate frame and squeezed back,
// so that the wrap mode continues its content outside it.
void CropMap::renderCrop(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target) {
    if (invert == 1) {
        // This is one draw straight to the target, with the feather applied, the wrap value as
        // given and warp off.
        drawBilinear(bilinearPass, {shaderFeather(), 0, wrap, 0, invert}, source, target);
        return;
    }
    // The intermediate is sized like the target and 8-bit, and it is made anew only when that size
    // or depth changes.
    ensureOwnedTarget(intermediate, target->getSize(), false);
    // The first draw fills the intermediate without feather; the second, through its own
    // processor, applies the feather on the way to the target. Both draws pass wrap one higher
    // than the parameter.
    drawBilinear(bilinearPass, {0.0f, 1, wrap + 1, 1, invert}, source, intermediate);
    drawBilinear(secondBilinearPass, {shaderFeather(), 0, wrap + 1, 1, invert}, intermediate, target);
}

void CropMap::renderBilinear(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target) {
    // The fill flag follows invert, so inverting stretches the quadrilateral over the frame
    // instead of squeezing the picture into it.
    drawBilinear(bilinearPass, {shaderFeather(), invert, wrap + 1, 1, invert}, source, target);
}

// A corner set without a sound perspective map shows nothing.
void CropMap::renderPerspective(const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target) {
    static const Symbol texDim("vuTexDim0"), matrix("uTransformMat"), featherName("usFeather"),
        clockwise("uCwAnglesAmt"), smallestW("usSmallestWWithinBounds"), wrapName("uWrap"),
        invertName("uInvert");
    if (!homography.valid) {
        target->clear();
        return;
    }
    auto& processor = perspectivePass.getProcessor();
    processor.setUniform(texDim, source->getSize());
    // When inverted, only the forward matrix is set; otherwise the inverse matrix is sent together
    // with the feather, the clockwise corner count, smallestW and the wrap.
    if (invert != 0) {
        processor.setUniform(matrix, homography.matrix);
    } else {
        processor.setUniform(matrix, homography.inverse);
        processor.setUniform(featherName, shaderFeather());
        processor.setUniform(clockwise, clockwiseCornerCount());
        processor.setUniform(smallestW, homography.smallestW);
        processor.setUniform(wrapName, wrap + 1);
    }
    // Any nonzero invert selects the forward matrix above, but the shader's invert flag is set
    // only for the value 1.
    processor.setUniform(invertName, invert == 1);
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
