/*
 * Mirrors or flips the picture with four switches and a centre, all handed to the shader pass as
 * parameter-driven uniforms at construction. Each switch also has a listener keeping a bool copy,
 * which render reads only to skip drawing when every switch is off.
 */
#include "plugins/effects/geometry/Mirror.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

Mirror::Mirror(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::mirror.vertex, pairs::mirror.fragment) {
    bindSwitch(pluginDevice, "mirrorX", mirrorX);
    bindSwitch(pluginDevice, "mirrorY", mirrorY);
    bindSwitch(pluginDevice, "flipX", flipX);
    bindSwitch(pluginDevice, "flipY", flipY);
    pass.addParamWithUniform<glm::vec2>(pluginDevice->getOrCreateParam("center"_sym));
}

Mirror::~Mirror() {
    // Removes the listeners first, since their lambdas write into this object's switch fields.
    listeners.removeAll();
}

void Mirror::bindSwitch(const DevicePointer& pluginDevice, const char* name, bool& copy) {
    const auto parameter = pluginDevice->getOrCreateParam(Symbol(name));
    pass.addParamWithUniform<bool>(parameter);
    // The lambda holds a reference to a member, so it is valid only while this Mirror lives; a
    // value of 0.5 or more counts as on.
    listeners.addListener(parameter,
                          [&copy](DeviceParam* changed) { copy = changed->getFloat(0, 0.0f) >= 0.5f; });
}

// The centre alone changes nothing.
void Mirror::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                    const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol texDim("vuTexDim0");
    if ((!mirrorX && !mirrorY && !flipX && !flipY) || !pass.getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    auto& processor = pass.getProcessor();
    processor.setUniform(texDim, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
