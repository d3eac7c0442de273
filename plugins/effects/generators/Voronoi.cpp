/*
 * Builds the cell effect from two shader passes that share most of their uniforms. Listeners
 * registered in the constructor keep those uniforms current, along with the drift and the colour,
 * density and displacement times. Render then picks one pass by mode and feeds it each time's
 * value for the frame. The packed scaleRotationOffsetAnchor message sets the scale, angle, seed
 * stretch and anchor together, and it alone sets scaleReceived, so nothing is drawn until it
 * arrives. Changes of anchor and offset are folded into offsetCompensation, which render subtracts
 * from the drift before turning and splitting it.
 */
#include "plugins/effects/generators/Voronoi.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/util/Curves.h"
#include "plugins/effects/generators/NoiseTexture.h"
#include "plugins/effects/generators/RunningValueListeners.h"
#include "plugins/effects/generators/VoronoiLattice.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>
#include <cmath>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;
namespace lattice = voronoi_lattice;

Voronoi::Voronoi(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), polygonalPass(pairs::voronoiPolygonal.vertex, pairs::voronoiPolygonal.fragment),
      circularPass(pairs::voronoiCircular.vertex, pairs::voronoiCircular.fragment),
      noiseTexture(loadNoiseTexture()) {
    // The drift wraps on the lattice's turned repeat box, and the three scalar times loop at 128.
    lattice::configureMove(move);
    pointDisplaceTime.setWrap(lattice::loopPoint);
    densityTime.setWrap(lattice::loopPoint);
    colorTime.setWrap(lattice::loopPoint);
    // Must run before setupProcessor: that function registers fillParam and featherParam, which
    // are only assigned here.
    setupParameterListeners(pluginDevice);
    setupProcessor(circularPass, pluginDevice);
    setupProcessor(polygonalPass, pluginDevice);
}

Voronoi::~Voronoi() {
    // The listeners capture this, so they are removed before the members they write are destroyed.
    listeners.removeAll();
}

// Sends one uniform to both passes, so a change of mode in render needs no resend.
template <typename T>
void Voronoi::setOnBothPasses(const char* name, T value) {
    const Symbol uniform(name);
    circularPass.getProcessor().setUniform(uniform, value);
    polygonalPass.getProcessor().setUniform(uniform, value);
}

void Voronoi::setupParameterListeners(const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    // Only 0 selects the polygonal pass in render; any other value selects the circular one.
    listeners.addListener(param("mode"), [this](DeviceParam* p) { mode = p->getInt(0, 0); });
    // Kept as a member because its listener reads all eight packed values from the one parameter.
    scaleRotationOffsetAnchor = param("scaleRotationOffsetAnchor");
    listeners.addListener(scaleRotationOffsetAnchor, [this](DeviceParam* p) { updateScaleAngleOffset(p); });
    fillParam = param("fill");
    featherParam = param("feather");
    roundnessParam = param("roundness");
    // Only the polygonal pass gets roundness, shaped by roundnessUniform, for example 0.5 becomes
    // 0.3.
    polygonalPass.addParamWithUniform<float>(roundnessParam, lattice::roundnessUniform);
    // Whichever of the three changes, the influence is recomputed from the current values of all
    // three.
    for (const auto& kept : {fillParam, roundnessParam, featherParam})
        listeners.addListener(kept, [this](DeviceParam*) { updateFeatherInfluence(); });
    // These factors turn parameter values into units per second: 0.1 for motion and colour, 0.4
    // for density.
    listeners.addListener(param("motionSpeed"), timeSpeedListener(pointDisplaceTime, 0.1));
    listeners.addListener(param("colorRate"), timeSpeedListener(colorTime, 0.1));
    listeners.addListener(param("densityRate"), timeSpeedListener(densityTime, 0.4));
    // The speed scales with the smaller scale component. For example, scale (0.4, 0.2) and
    // moveSpeed 5 give 0.2 · 1.25 · 0.5 = 0.125. The value is stored so updateScaleAngleOffset can
    // redo this when the scale changes.
    listeners.addListener(param("moveSpeed"), [this](DeviceParam* p) {
        moveSpeed = p->getFloat(0, 0.0f);
        move.setSpeed(p->getTransportState(), std::min(scale.x, scale.y) * 1.25 * (moveSpeed * 0.1));
    });
    // The direction is −90 − moveAngle degrees plus the lattice angle in radians, so moveAngle 0
    // with angle 0 gives −π/2. The value is stored for updateScaleAngleOffset.
    listeners.addListener(param("moveAngle"), [this](DeviceParam* p) {
        moveAngle = p->getFloat(0, 0.0f);
        move.setDirection(p->getTransportState(), (-90.0 - moveAngle) * degreesToRadians + angle);
    });
    listeners.addListener(param("dryWet"), [this](DeviceParam* p) { dryWet = p->getFloat(0, 0.0f); });
    // One colorRange value drives two uniforms along different curves, both sent to each pass.
    listeners.addListener(param("colorRange"), [this](DeviceParam* p) {
        const float v = p->getFloat(0, 0.0f);
        setOnBothPasses("uMonoColor", quenlark::foundation::mapSineOut(v, 0.0f, 0.35f, 1.0f, 0.0f, 2.0f));
        setOnBothPasses("uMultiColorMix", quenlark::foundation::mapSineIn(v, 0.0f, 1.0f, 0.0f, 1.0f, 0.9f));
    });
}

// Called once per pass, so each pass registers its own copy of every shared parameter-to-uniform
// link.
void Voronoi::setupProcessor(VideoPluginShaderProcessor& pass, const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    // Device angles are degrees; the shader gets radians.
    pass.addParamWithUniform<float>(param("spreadAngle"),
                                    [](float v) { return static_cast<float>(v * degreesToRadians); });
    for (const char* name : {"dryWet", "spread_input", "brightness_input", "bleed_input", "color_input",
                             "densityMinVal", "densityMaxVal", "hueShift", "brightness", "saturation"})
        pass.addParamWithUniform<float>(param(name));
    pass.addParamWithUniform<float>(param("displace"), [](float v) { return v * 0.35f; });
    for (const char* name : {"density", "densityTransition", "bleed"})
        pass.addParamWithUniform<float>(param(name));
    pass.addParamWithUniform<glm::vec4>(param("bleedTint"));
    for (const char* name : {"bleedTintArea", "bleedTintFeather"})
        pass.addParamWithUniform<float>(param(name));
    // Maps 0 to 0.5 and 1 to 0, reversing the direction of the shape control.
    pass.addParamWithUniform<float>(param("bleedTintShape"), [](float v) { return 0.5f - 0.5f * v; });
    pass.addParamWithUniform<bool>(param("bleedEnabled"));
    pass.addParamWithUniform<bool>(param("inputEnabled"));
    pass.addParamWithUniform<float>(fillParam);
    pass.addParamWithUniform<float>(featherParam);
}

// Only the polygonal pass receives this uniform.
void Voronoi::updateFeatherInfluence() {
    polygonalPass.getProcessor().setUniform("uFeatherMultInfluence"_sym,
                                            lattice::featherInfluence(fillParam->getFloat(0, 0.0f),
                                                                      featherParam->getFloat(0, 0.0f),
                                                                      roundnessParam->getFloat(0, 0.0f)));
}

void Voronoi::updateScaleAngleOffset(DeviceParam* parameter) {
    // Messages without a first value, or with NaN or infinity among the first eight, are dropped
    // whole, leaving every derived value as it was.
    if (!parameter->hasValue(0) || !hasFiniteValues(*parameter, 8))
        return;
    const auto& time = parameter->getTransportState();
    auto value = [parameter](std::size_t i) { return parameter->getFloat(i, 0.0f); };
    // The first accepted message lets render draw.
    scaleReceived = true;
    // Indices 0 and 1 are the scale, which is 0.4 times the device value, so 1 becomes 0.4.
    scale = {value(0) * 0.4f, value(1) * 0.4f};
    setOnBothPasses("uScale", scale);
    // The seed stretch and angle must be updated before addOffsetCompensation, which turns the
    // deltas with the new angle and stretch times scale.
    updateSeedScale(time, value(7));
    angle = static_cast<float>(value(2) * degreesToRadians);
    setOnBothPasses("uAngle", angle);
    const auto owner = getDevice();
    // Devices from version 3 send offset and anchor with the opposite sign, so k flips them back.
    // With no owning device, k stays 1.
    const float k = owner && owner->getVersion() >= 3 ? -1.0f : 1.0f;
    const glm::vec2 offset{-value(3) * k, -value(4) * k};
    const glm::vec2 anchor{value(5) * k, value(6) * k};
    // Direction and speed depend on angle and scale, so both are rebuilt from the stored moveAngle
    // and moveSpeed.
    move.setDirection(time, (-90.0 - moveAngle) * degreesToRadians + angle);
    move.setSpeed(time, (moveSpeed * 0.1) * (std::min(scale.x, scale.y) * 1.25));
    // Only the change since the last message is compensated. The first message adds the whole
    // anchor and offset, since both start at zero.
    addOffsetCompensation(anchor - lastAnchor);
    addOffsetCompensation(offset - lastOffset);
    setOnBothPasses("uAnchor", anchor);
    lastAnchor = anchor;
    lastOffset = offset;
}

// Uses the single-precision negative branch. The stretch goes to the shaders and also scales the
// drift.
void Voronoi::updateSeedScale(const TransportState& time, float seedScale) {
    seedScaleStretch = lattice::seedScaleStretch(seedScale, false);
    setOnBothPasses("uSeedScaleStretch", seedScaleStretch);
    move.setScale(time, {seedScaleStretch.x, seedScaleStretch.y});
}

// The turned delta is added, then wrapCompensation keeps the sum inside the repeat box so it
// cannot grow without bound.
void Voronoi::addOffsetCompensation(glm::vec2 delta) {
    offsetCompensation = lattice::wrapCompensation(
        addTurnedOffset(offsetCompensation, delta, angle, seedScaleStretch * scale));
}

void Voronoi::render(const TransportState& transport, const std::shared_ptr<Fbo>& source,
                     const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol antiAlias("uAntiAliasAmt"), offsetBig("uOffsetBig"), offsetSmall("uOffsetSmall"),
        densTime("uDensTime"), colTime("uColTime"), displaceTime("uPointDisplaceTime"),
        vuTexDim0("vuTexDim0"), noise256("noise256");
    auto& processor = (mode != 0 ? circularPass : polygonalPass).getProcessor();
    // The picture is copied unchanged when fully dry, before the scale arrives, when the shader
    // cannot draw, or when the noise texture failed to load.
    if (dryWet == 0.0f || !scaleReceived || !processor.canDraw() || !noiseTexture) {
        source->blitTo(target);
        return;
    }
    const glm::ivec2 size = source->getSize();
    // For example, scale (0.4, 0.4) on 1920×1080 gives 0.8 / 1080 ≈ 0.00074.
    processor.setUniform(antiAlias, (scale.x + scale.y) / static_cast<float>(std::min(size.x, size.y)));
    const auto m = move.getValue(transport);
    // Removing the compensation keeps the pattern still when anchor or offset change.
    const glm::vec2 e{static_cast<float>(m.x - offsetCompensation.x),
                      static_cast<float>(m.y - offsetCompensation.y)};
    // Turns the drift by wrapAngle (150°) into the lattice frame before splitOffset divides it
    // into a big and a small part.
    const float c = std::cos(lattice::wrapAngle);
    const float s = std::sin(lattice::wrapAngle);
    const auto split = splitOffset(e.x * c - e.y * s, e.x * s + e.y * c);
    processor.setUniform(offsetBig, split.big);
    processor.setUniform(offsetSmall, split.small);
    processor.setUniform(densTime, static_cast<float>(densityTime.getValue(transport)));
    processor.setUniform(colTime, static_cast<float>(colorTime.getValue(transport)));
    processor.setUniform(displaceTime, static_cast<float>(pointDisplaceTime.getValue(transport)));
    processor.setUniform(vuTexDim0, size);
    processor.setInputTexture(source->getColorTexture());
    processor.setTexture(noise256, noiseTexture);
    processor.draw(target);
}
