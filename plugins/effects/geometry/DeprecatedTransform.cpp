/*
 * Keeps the older transform's settings as members, converting device units as each named parameter
 * arrives, and writes all of them to the shader on every render. parameterChanged matches the
 * parameter name against fixed symbols and stores one value, so a change takes effect only at the
 * next draw. When the processor cannot draw, the source is copied to the target unchanged.
 */
#include "plugins/effects/geometry/DeprecatedTransform.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/EffectMath.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

DeprecatedTransform::DeprecatedTransform(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::deprecatedTransform.vertex, pairs::deprecatedTransform.fragment) {}

float DeprecatedTransform::shaderRotation(float degrees) {
    // 57.295776 is degrees per radian, so 90 degrees gives 270 / 57.295776 ≈ 4.712, the same turn
    // as -90 degrees in radians.
    return (360.0f - degrees) / 57.295776f;
}

void DeprecatedTransform::parameterChanged(const Symbol& name,
                                           const std::shared_ptr<DeviceParam>& parameter) {
    static const Symbol anchorX("anchorpointx"), anchorY("anchorpointy"), positionX("positionx"),
        positionY("positiony"), scaleX("scalex"), scaleY("scaley"), link("linkScale"),
        rotationName("rotation"), wrapA("wrapA"), wrapB("wrapB"), interpolation("wrapInterpolation"),
        dryWetName("dryWet");
    // Read once as a float for every name; the link and wrap cases read the integer instead, and
    // unknown names change nothing.
    const float value = parameter->getFloat(0, 0.0f);
    // Each name sets one field: scale arrives in percent (150 becomes 1.5), link is on only for
    // the integer 1, and rotation is stored already converted for the shader.
    if (name == anchorX)
        anchor.x = value;
    else if (name == anchorY)
        anchor.y = value;
    else if (name == positionX)
        position.x = value;
    else if (name == positionY)
        position.y = value;
    else if (name == scaleX)
        scale.x = value / 100.0f;
    else if (name == scaleY)
        scale.y = value / 100.0f;
    else if (name == link)
        linkScale = parameter->getInt(0, 0) == 1;
    else if (name == rotationName)
        rotation = shaderRotation(value);
    else if (name == wrapA)
        wrapModeA = parameter->getInt(0, 0);
    else if (name == wrapB)
        wrapModeB = parameter->getInt(0, 0);
    else if (name == interpolation)
        wrapInterpolation = value;
    else if (name == dryWetName)
        dryWet = value;
}

void DeprecatedTransform::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                                 const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol scaleName("scale"), positionName("position"), anchorName("anchorPoint"),
        wrapModeName("wrapMode"), dryWetName("dryWet"), rotationName("rotation"), texDim("texdim");
    auto& processor = pass.getProcessor();
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    // When linked, the x scale is used on both axes, so (2, 3) draws as (2, 2).
    processor.setUniform(scaleName, linkScale ? glm::vec2(scale.x) : scale);
    processor.setUniform(positionName, position);
    // Maps the anchor from -1..1 to texture coordinates 0..1: -1 becomes 0, and 0 becomes the
    // centre 0.5.
    processor.setUniform(anchorName, anchor * 0.5f + 0.5f);
    // The two wrap modes and their blend amount are combined by modeMixWeights into one uniform.
    processor.setUniform(wrapModeName, modeMixWeights(wrapModeA, wrapModeB, wrapInterpolation));
    processor.setUniform(dryWetName, dryWet);
    processor.setUniform(rotationName, rotation);
    processor.setUniform(texDim, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
