/*
 * Builds one pass whose fragment stage depends on the device version: version 1 or lower gets the
 * deprecated gradient and leaves perColourAmounts false, later versions get the newer stage with
 * per-colour amounts. Which parameters become uniforms also depends on that flag, and angle
 * parameters pass through converters from degrees to radians. Three amount parameters are copied
 * into members so render can copy the source when nothing would show; otherwise it passes the
 * source size as vuTexDim0 and draws.
 */
#include "plugins/effects/colour/Gradient.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Two pi as a float; degrees times twoPi over 360 gives radians, so 90 degrees becomes about
// 1.5708.
constexpr float twoPi = 6.2831855f;

// A line direction from degrees, 0 pointing up, turning clockwise.
float lineDirection(float degrees) {
    // Example: 0 degrees gives -90 · 2π / 360 ≈ -1.5708, and 90 degrees gives ≈ -3.1416.
    return (-degrees - 90.0f) * twoPi / 360.0f;
}

float radians(float degrees) {
    return degrees * twoPi / 360.0f;
}

} // namespace

Gradient::Gradient(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      pass(pairs::gradient.vertex,
           pluginDevice->getVersion() <= 1 ? pairs::deprecatedGradient.fragment : pairs::gradient.fragment),
      perColourAmounts(pluginDevice->getVersion() >= 2) {
    auto param = [&](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    if (perColourAmounts) {
        pass.addParamWithUniform<float>(param("dryWet1"));
        pass.addParamWithUniform<float>(param("dryWet2"));
        // On version 2, rotation takes the line conversion, while angle is bound later with plain
        // radians.
        pass.addParamWithUniform<float>(param("rotation"), lineDirection);
    } else {
        // On version 1 the angle parameter is the line direction itself.
        pass.addParamWithUniform<float>(param("angle"), lineDirection);
        pass.addParamWithUniform<bool>(param("stretchToFill"));
    }
    for (const char* name : {"link", "oklab", "invert"})
        pass.addParamWithUniform<bool>(param(name));
    pass.addParamWithUniform<glm::vec4>(param("color1"));
    pass.addParamWithUniform<glm::vec4>(param("color2"));
    pass.addParamWithUniform<glm::vec2>(param("anchor"));
    pass.addParamWithUniform<float>(param("feather"));
    pass.addParamWithUniform<float>(param("spacing"));
    pass.addParamWithUniform<float>(param("dryWet"));
    // The shape parameters exist on version 2 shaders only.
    if (perColourAmounts) {
        // Bound only on version 2, since only that fragment stage takes them.
        for (const char* name : {"radius", "curve", "stretch", "twist", "coreRadius", "repeat"})
            pass.addParamWithUniform<float>(param(name));
        pass.addParamWithUniform<float>(param("angle"), radians);
        pass.addParamWithUniform<int>(param("type"));
    }
    // All three listeners are added on every version; drawsAnything ignores dryWet1 and dryWet2 on
    // version 1.
    listeners.addListener(param("dryWet"), [this](DeviceParam* p) { dryWet = p->getFloat(0, 0.0f); });
    listeners.addListener(param("dryWet1"), [this](DeviceParam* p) { dryWet1 = p->getFloat(0, 0.0f); });
    listeners.addListener(param("dryWet2"), [this](DeviceParam* p) { dryWet2 = p->getFloat(0, 0.0f); });
}

Gradient::~Gradient() {
    listeners.removeAll();
}

// Example: version 2 with dryWet 1 but dryWet1 and dryWet2 both 0 draws nothing; version 1 with
// dryWet 0.3 draws whatever the per-colour values are.
bool Gradient::drawsAnything() const {
    if (dryWet == 0.0f)
        return false;
    return !perColourAmounts || dryWet1 != 0.0f || dryWet2 != 0.0f;
}

void Gradient::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                      const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol vuTexDim0("vuTexDim0");
    auto& processor = pass.getProcessor();
    if (!drawsAnything() || !processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    // Set from the current source on each frame, so a resized source is reflected in the next
    // draw.
    processor.setUniform(vuTexDim0, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
