/*
 * Mirrors or flips the picture with one shader pass whose uniforms are set as parameters arrive.
 * Render therefore only binds the input and draws, or copies the picture when the shader cannot
 * draw.
 */
#include "plugins/effects/geometry/DeprecatedMirror.h"

#include "foundation/live/model/DeviceParam.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

DeprecatedMirror::DeprecatedMirror(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::deprecatedMirror.vertex, pairs::deprecatedMirror.fragment) {}

// Switches are on only for the value 1. The centre goes out whole, the axis not yet
// reported at its middle.
void DeprecatedMirror::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    static const Symbol mirrorHorizontal("mirrorhorizontal"), mirrorVertical("mirrorvertical"),
        flipX("flipX"), flipY("flipY"), centerX("centerx"), centerY("centery"), centerName("center");
    auto& processor = pass.getProcessor();
    if (name == mirrorHorizontal || name == mirrorVertical || name == flipX || name == flipY) {
        // Each switch's parameter name doubles as its uniform name.
        processor.setUniform(name, parameter->getInt(0, 0) == 1);
    } else if (name == centerX || name == centerY) {
        (name == centerX ? center.x : center.y) = parameter->getFloat(0, 0.0f);
        processor.setUniform(centerName, center);
    }
}

void DeprecatedMirror::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                              const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    auto& processor = pass.getProcessor();
    // The picture is copied unchanged when the shader cannot draw.
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
