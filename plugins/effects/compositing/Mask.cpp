/*
 * The mask effect: parameter messages store the gain and invert values and register another
 * track's output as the "mask" sidechain input. Render binds the source and that input's image to
 * one shader draw, and copies the source unchanged whenever it cannot draw.
 */
#include "plugins/effects/compositing/Mask.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

Mask::Mask(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::mask.vertex, pairs::mask.fragment) {}

Symbol Mask::maskInput() {
    static const Symbol input("mask");
    return input;
}

void Mask::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    // The device's "sidechaingain" parameter supplies the value later sent as the shader's "gain"
    // uniform; a message without a value sets it to 0, not to the member's initial 1.
    static const Symbol gainName("sidechaingain"), invertName("invert"), sidechainsName("sidechains");
    if (name == gainName)
        gain = parameter->getFloat(0, 0.0f);
    else if (name == invertName)
        invert = parameter->getInt(0, 0);
    else if (name == sidechainsName)
        setSidechain(maskInput(), sidechainKeyFromParam(*parameter, postFxTap()));
}

void Mask::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                  const std::shared_ptr<Fbo>& target, const SidechainTextures& inputs) {
    static const Symbol gainName("gain"), invertName("invert"), maskSampler("tex1");
    const auto mask = getSidechainTexture(inputs, maskInput(), nullptr);
    // A missing mask, a mask that is the source frame buffer itself, and a processor that cannot
    // draw all end in a plain copy.
    if (mask == nullptr || mask == source || !pass.getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    auto& processor = pass.getProcessor();
    processor.setUniform(gainName, gain);
    processor.setUniform(invertName, invert);
    processor.setInputTexture(source->getColorTexture());
    processor.setTexture(maskSampler, mask->getColorTexture());
    processor.draw(target);
}
