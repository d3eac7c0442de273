/*
 * Drives the lava shader pass from the device's parameters and running clocks. The constructor
 * sets the wrap ranges, then registers listeners and parameter-bound uniforms. Those listeners
 * either write uniforms directly or update stored speeds, angles and scale that later listeners
 * and render reuse. The scale-angle message sets the lattice scale and turn that the move and flow
 * speeds and directions depend on, so it re-applies both drifts and adds the moved anchor and
 * offset to a running compensation. Each frame, render reads the five running values, blurs the
 * source and draws, or copies the source through when drawing is off or impossible.
 */
#include "plugins/effects/generators/Lava.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/util/Curves.h"
#include "plugins/effects/generators/NoiseTexture.h"
#include "plugins/effects/generators/RunningValueListeners.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>
#include <cmath>

using quenlark::foundation::mapPower;
using quenlark::foundation::mapSineIn;
using quenlark::foundation::mapSineOut;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Builds the Symbol from the name on every call, so it suits listener updates rather than
// per-frame uniforms, which render keeps in static Symbols.
void setUniform(VideoPluginShaderProcessor& pass, const char* name, float value) {
    pass.getProcessor().setUniform(Symbol(name), value);
}

} // namespace

Lava::Lava(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::lava.vertex, pairs::lava.fragment), noiseTexture(loadNoiseTexture()),
      scaleAngleOffsetAnchor(pluginDevice->getOrCreateParam("scaleAngleOffsetAnchor"_sym)),
      edgeParam(pluginDevice->getOrCreateParam("edge"_sym)),
      rippleParam(pluginDevice->getOrCreateParam("ripple"_sym)), blur("GaussianBlurPass.frag") {
    // The move box of ±128 matches the ±128 range into which setMovementProgress wraps the
    // move-minus-flow difference.
    move.setWrap({128.0, 128.0});
    flow.setWrap({1024.0, 1024.0});
    motionTime.setWrap(128.0);
    colorTime.setWrap(128.0);
    densityTime.setWrap(128.0);
    blur.setWrapMode(2);
    blur.setPasses(1);
    // Gives the shader a compensation value before the first scale-angle message arrives.
    pass.getProcessor().setUniform("uOffsetCompensation"_sym, offsetCompensation);
    bindDriftAndTimes(pluginDevice);
    bindLook(pluginDevice);
    bindColorRange(pluginDevice);
    bindShape(pluginDevice);
}

Lava::~Lava() {
    // Every listener lambda captures this, so all of them must be removed before the members they
    // touch are destroyed.
    listeners.removeAll();
}

void Lava::bindDriftAndTimes(const DevicePointer& pluginDevice) {
    listeners.addListener(pluginDevice->getOrCreateParam("motionSpeed"_sym),
                          timeSpeedListener(motionTime, 0.05));
    listeners.addListener(pluginDevice->getOrCreateParam("colorRate"_sym), timeSpeedListener(colorTime, 0.1));
    listeners.addListener(pluginDevice->getOrCreateParam("densityRate"_sym),
                          timeSpeedListener(densityTime, 0.4));
    listeners.addListener(pluginDevice->getOrCreateParam("moveSpeed"_sym), [this](DeviceParam* p) {
        // The speed follows the smaller scale axis: with scale (1, 0.6) and moveSpeed 4 the drift
        // is 0.6 × 1.25 × 0.4 = 0.3 units per second. moveSpeed is stored so applyMove can
        // recompute this after a scale change.
        moveSpeed = p->getFloat(0, 0.0f);
        move.setSpeed(p->getTransportState(), std::min(scale.x, scale.y) * 1.25 * (moveSpeed * 0.1));
    });
    listeners.addListener(pluginDevice->getOrCreateParam("moveAngle"_sym), [this](DeviceParam* p) {
        moveAngle = p->getFloat(0, 0.0f);
        // Degrees are turned into radians and the lattice angle is added. With moveAngle 0 this
        // gives -90°, so the drift runs along -y before the turn, while flow with flowAngle 0 runs
        // along +y.
        move.setDirection(p->getTransportState(), (-90.0 - moveAngle) * degreesToRadians + angle);
    });
    listeners.addListener(pluginDevice->getOrCreateParam("flowSpeed"_sym), [this](DeviceParam* p) {
        // The doubled value is what gets stored, so applyFlow reuses the doubled speed.
        flowSpeed = 2.0f * p->getFloat(0, 0.0f);
        flow.setSpeed(p->getTransportState(), std::min(scale.x, scale.y) * 1.25 * (flowSpeed * 0.1));
    });
    listeners.addListener(pluginDevice->getOrCreateParam("flowAngle"_sym), [this](DeviceParam* p) {
        flowAngle = p->getFloat(0, 0.0f);
        flow.setDirection(p->getTransportState(), (90.0 - flowAngle) * degreesToRadians + angle);
    });
    listeners.addListener(scaleAngleOffsetAnchor, [this](DeviceParam* p) { updateScaleAngleOffset(p); });
}

void Lava::bindLook(const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    pass.addParamWithUniform<float>(param("spread_input"));
    pass.addParamWithUniform<float>(param("spreadAngle"),
                                    [](float v) { return static_cast<float>(v * degreesToRadians); });
    pass.addParamWithUniform<bool>(param("complex"));
    pass.addParamWithUniform<bool>(param("inputEnabled"));
    for (const char* name : {"brightness_input", "distort_input", "color_input"})
        pass.addParamWithUniform<float>(param(name));
    // Density is curved before it reaches the shader: 0.5 is sent as about 0.354.
    pass.addParamWithUniform<float>(param("density"), [](float v) { return std::pow(v, 1.5f); });
    for (const char* name : {"densityTransition", "densityMinVal", "densityMaxVal", "hueShift"})
        pass.addParamWithUniform<float>(param(name));
}

void Lava::bindColorRange(const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    listeners.addListener(param("colorRange"), [this](DeviceParam* p) {
        const float v = p->getFloat(0, 0.0f);
        // Six colour uniforms come from one knob, mostly through x = v^0.75; for example, v = 0.5
        // gives x ≈ 0.595. The brightness multiplier combines a curve of the raw v with x.
        const float x = std::pow(v, 0.75f);
        setUniform(pass, "uRgbVar", mapSineIn(x, -0.15f, 1.0f, 0.0f, 0.54f, 0.8f));
        setUniform(pass, "uHueDeviationMult", mapSineOut(x, -0.12f, 1.0f, 0.0f, 0.13f, 6.0f));
        setUniform(pass, "uHueDeviationBrightnessMult",
                   1.0f - mapSineOut(v, -0.1f, 1.0f, 0.0f, 0.65f, 3.0f) * x);
        setUniform(pass, "uPointColorAmount", mapSineIn(x, 0.0f, 1.0f, 0.0f, 0.75f, 2.0f));
        setUniform(pass, "uColorRangeSaturation", mapSineIn(x, 0.5f, 1.0f, 1.0f, 1.5f, 1.0f));
        setUniform(pass, "uPointColorNoiseMult", mapSineOut(x, 0.0f, 0.75f, 0.0f, 1.0f, 1.0f));
    });
    pass.addParamWithUniform<float>(param("brightness"));
    pass.addParamWithUniform<float>(param("saturation"));
}

void Lava::bindShape(const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    listeners.addListener(param("twist"), [this](DeviceParam* p) {
        const float v = p->getFloat(0, 0.0f);
        setUniform(pass, "uTwist", mapSineIn(v, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f));
        setUniform(pass, "uNestAmtInNested", mapSineIn(v, 1.0f, 0.0f, 1.0f, 0.0f, 1.3f));
    });
    listeners.addListener(param("detail"), [this](DeviceParam* p) {
        setUniform(pass, "uDetail", std::pow(p->getFloat(0, 0.0f), 1.5f));
    });
    listeners.addListener(param("structure"), [this](DeviceParam* p) {
        setUniform(pass, "uNoiseQuantization", mapPower(p->getFloat(0, 0.0f), 0.0f, 1.0f, 0.0f, 1.0f, 1.4f));
    });
    // Registered on both edge and ripple, so a change to either recomputes the uniform from both
    // current values. k = 1 − 0.3·ripple² (ripple 1 gives 0.7). The bounds are ordered as min/max
    // so std::clamp keeps lo ≤ hi even if k goes negative. Example: edge 0.8 with ripple 1 gives
    // 0.56, and edge 1.5 is clamped to 0.7.
    auto squarish = [this](DeviceParam*) {
        const float ripple = rippleParam->getFloat(0, 0.0f);
        const float k = 1.0f - 0.3f * ripple * ripple;
        const float edge = edgeParam->getFloat(0, 0.0f);
        setUniform(pass, "uSquarish", std::clamp(edge * k, std::min(0.0f, k), std::max(0.0f, k)));
    };
    listeners.addListener(edgeParam, squarish);
    // Ripple also reaches the shader squared as its own uniform, besides feeding squarish.
    pass.addParamWithUniform<float>(rippleParam, [](float v) { return v * v; });
    listeners.addListener(rippleParam, squarish);
    listeners.addListener(param("contour"), [this](DeviceParam* p) {
        const float v = p->getFloat(0, 0.0f);
        // Contour sets the blur radius quadratically: 1 gives 0.05 and 0.5 gives 0.0125.
        blur.setSize(v * v * 0.05f);
    });
    pass.addParamWithUniform<float>(param("dryWet"));
    // dryWet is kept on the object as well as sent to the shader, so render can skip drawing
    // entirely at 0.
    listeners.addListener(param("dryWet"), [this](DeviceParam* p) { dryWet = p->getFloat(0, 0.0f); });
}

void Lava::applyMove(const TransportState& time) {
    // Repeats the listener formulas with the stored knob values, so a new scale or angle re-aims
    // and resizes the drift at the message's time.
    move.setDirection(time, (-90.0 - moveAngle) * degreesToRadians + angle);
    move.setSpeed(time, std::min(scale.x, scale.y) * 1.25 * (moveSpeed * 0.1));
}

void Lava::applyFlow(const TransportState& time) {
    flow.setDirection(time, (90.0 - flowAngle) * degreesToRadians + angle);
    flow.setSpeed(time, std::min(scale.x, scale.y) * 1.25 * (flowSpeed * 0.1));
}

void Lava::updateScaleAngleOffset(DeviceParam* parameter) {
    // The message must carry index 0 and pass the finiteness check over seven values, since
    // indices 0 to 6 are read below; otherwise nothing changes.
    if (!parameter->hasValue(0) || !hasFiniteValues(*parameter, 7))
        return;
    const auto& time = parameter->getTransportState();
    auto value = [parameter](std::size_t i) { return parameter->getFloat(i, 0.0f); };
    // Device values are scaled by 0.2, so (5, 5) gives a lattice scale of (1, 1).
    scale = {value(0) * 0.2f, value(1) * 0.2f};
    pass.getProcessor().setUniform("uScale"_sym, scale);
    angle = static_cast<float>(value(2) * degreesToRadians);
    pass.getProcessor().setUniform("uAngle"_sym, angle);
    const auto owner = getDevice();
    // Devices of version 2 or later have the signs of offset and anchor flipped; without an owner
    // device, version-1 signs are used.
    const float k = owner && owner->getVersion() >= 2 ? -1.0f : 1.0f;
    const glm::vec2 offset{-value(3) * k, -value(4) * k};
    const glm::vec2 anchor{value(5) * k, value(6) * k};
    // scale and angle are already updated, so the drifts and the compensation below use the new
    // lattice.
    applyMove(time);
    applyFlow(time);
    // Only the change since the last message is added; the first message adds the full anchor and
    // offset, because both last values start at zero.
    addOffsetCompensation(anchor - lastAnchor);
    addOffsetCompensation(offset - lastOffset);
    lastAnchor = anchor;
    pass.getProcessor().setUniform("uAnchor"_sym, anchor);
    lastOffset = offset;
}

void Lava::addOffsetCompensation(glm::vec2 delta) {
    offsetCompensation = addTurnedOffset(offsetCompensation, delta, angle, scale);
    pass.getProcessor().setUniform("uOffsetCompensation"_sym, offsetCompensation);
}

void Lava::setMovementProgress(const TransportState& transport) {
    static const Symbol big("uMovementProgressBig"), small("uMovementProgressSmall"),
        flowProgress("uFlowProgress");
    const auto m = move.getValue(transport);
    const auto f = flow.getValue(transport);
    // Move minus flow is wrapped into ±128, then split for precision. Example: move 100, flow −200
    // gives 300, which wraps to 44, with an exact big part and small part 0.
    const auto split =
        splitOffset(wrapToRange(m.x - f.x, -128.0, 128.0), wrapToRange(m.y - f.y, -128.0, 128.0));
    auto& processor = pass.getProcessor();
    processor.setUniform(big, split.big);
    processor.setUniform(small, split.small);
    processor.setUniform(flowProgress, f.toVec2());
}

void Lava::render(const TransportState& transport, const std::shared_ptr<Fbo>& source,
                  const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol vuTexDim0("vuTexDim0"), motion("uMotionTime"), density("uDensityTime"),
        color("uColorTime"), noise256("noise256"), blurredTex("blurredTex");
    auto& processor = pass.getProcessor();
    // Copies the source unchanged when the mix is fully dry, the shader cannot draw, or no noise
    // texture could be made.
    if (dryWet == 0.0f || !processor.canDraw() || !noiseTexture) {
        source->blitTo(target);
        return;
    }
    processor.setUniform(vuTexDim0, source->getSize());
    // Reading the running values also advances them and may restart them at a wrap, so this
    // happens once per frame before drawing.
    setMovementProgress(transport);
    processor.setUniform(motion, static_cast<float>(motionTime.getValue(transport)));
    processor.setUniform(density, static_cast<float>(densityTime.getValue(transport)));
    processor.setUniform(color, static_cast<float>(colorTime.getValue(transport)));
    processor.setInputTexture(source->getColorTexture());
    processor.setTexture(noise256, noiseTexture);
    // The source is blurred every frame, at the size last set by contour.
    processor.setTexture(blurredTex, blur.process(source)->getColorTexture());
    processor.draw(target);
}
