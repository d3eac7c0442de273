/*
 * One pass whose two float uniforms share their symbols with the two parameter names given at
 * construction. parameterChanged copies a matching parameter's first float into the uniform of
 * that same name, and render draws the source through the pass, or copies it when the pass cannot
 * draw. The two subclasses only choose the shader pair and the two names.
 */
#include "plugins/effects/colour/TwoUniformEffect.h"

#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

TwoUniformEffect::TwoUniformEffect(const DevicePointer& pluginDevice,
                                   const quenlark::lumatrope::ShaderStagePair& stages,
                                   std::array<Symbol, 2> parameterNames)
    : Effect(pluginDevice), pass(stages.vertex, stages.fragment), names(parameterNames) {}

void TwoUniformEffect::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    // Names outside the pair are ignored; the first match sets its uniform and stops the search.
    for (const auto& known : names) {
        if (name == known) {
            // The parameter's symbol is used as the uniform name, so the shader's uniforms must
            // carry exactly those names.
            pass.getProcessor().setUniform(known, parameter->getFloat(0, 0.0f));
            return;
        }
    }
}

void TwoUniformEffect::render(const quenlark::foundation::live::TransportState&,
                              const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                              const SidechainTextures&) {
    auto& processor = pass.getProcessor();
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}

BrightnessContrast::BrightnessContrast(const DevicePointer& pluginDevice)
    : TwoUniformEffect(pluginDevice, pairs::brightnessContrast, {Symbol("brightness"), Symbol("contrast")}) {}

HueSaturation::HueSaturation(const DevicePointer& pluginDevice)
    : TwoUniformEffect(pluginDevice, pairs::hueSaturation, {Symbol("hue"), Symbol("saturation")}) {}
