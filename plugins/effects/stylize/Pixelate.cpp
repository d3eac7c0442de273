/*
 * Pixelates the picture with one shader pass whose stages are chosen by device version at
 * construction. parameterChanged stores the per-axis amounts, blend and link as members, and
 * render eases the amounts and writes everything to the pass each frame. A zero amount on both
 * axes in use copies the source unchanged.
 */
#include "plugins/effects/stylize/Pixelate.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>
#include <cmath>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// From this version on, cells are measured in square coordinates.
constexpr int squareCellsVersion = 4;

quenlark::lumatrope::ShaderStagePair stagesFor(const Effect::DevicePointer& device) {
    // Called twice in the constructor, once per stage; both calls read the same version.
    return device->getVersion() >= squareCellsVersion ? pairs::pixelate : pairs::deprecatedPixelate;
}

} // namespace

Pixelate::Pixelate(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(stagesFor(pluginDevice).vertex, stagesFor(pluginDevice).fragment) {}

float Pixelate::easedAmount(float amount) {
    const float x = std::min(amount, 1.0f);
    // 0.5 gives 1 - 2^-5 = 0.96875 and 0 gives 0; negative amounts are not raised, so -0.1 gives 1
    // - 2 = -1.
    return x == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * x);
}

void Pixelate::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    static const Symbol xName("xamount"), yName("yamount"), interpolateName("interpolate"), linkName("link");
    // Amounts arrive in percent (40 becomes 0.4); link is on only for the integer 1.
    if (name == xName)
        xAmount = parameter->getFloat(0, 0.0f) / 100.0f;
    else if (name == yName)
        yAmount = parameter->getFloat(0, 0.0f) / 100.0f;
    else if (name == interpolateName)
        interpolate = parameter->getFloat(0, 0.0f);
    else if (name == linkName)
        link = parameter->getInt(0, 0) == 1;
}

void Pixelate::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                      const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol xName("xamount"), yName("yamount"), texDim("vuTexDim0"),
        interpolateName("interpolate");
    // With link on only x matters, so x at 0 and y at 50 with link on copies the source.
    if ((xAmount == 0.0f && (link || yAmount == 0.0f)) || !pass.getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    auto& processor = pass.getProcessor();
    processor.setUniform(xName, easedAmount(xAmount));
    processor.setUniform(yName, easedAmount(link ? xAmount : yAmount));
    processor.setUniform(texDim, source->getSize());
    processor.setUniform(interpolateName, interpolate);
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
