/*
 * Draws a lattice pattern with one shader pass, fed by device parameters and by clocks that
 * advance with the transport. The constructor loads a noise texture, configures the move clock and
 * wraps the three time clocks at one loop point, then binds listeners that set speeds and
 * uniforms. Nothing is drawn until the packed scaleAngleOffsetAnchor parameter arrives with eight
 * finite values; until then render copies the picture. Offset and anchor changes are not sent as
 * uniforms directly; they accumulate into offsetCompensation, which render subtracts from the move
 * clock's position.
 */
#include "plugins/effects/generators/DeprecatedVoronoi.h"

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

DeprecatedVoronoi::DeprecatedVoronoi(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::deprecatedVoronoi.vertex, pairs::deprecatedVoronoi.fragment),
      noiseTexture(loadNoiseTexture()),
      scaleAngleOffsetAnchor(pluginDevice->getOrCreateParam("scaleAngleOffsetAnchor"_sym)),
      fillParam(pluginDevice->getOrCreateParam("fill"_sym)),
      roundnessParam(pluginDevice->getOrCreateParam("roundness"_sym)),
      featherParam(pluginDevice->getOrCreateParam("feather"_sym)) {
    lattice::configureMove(move);
    pointDisplaceTime.setWrap(lattice::loopPoint);
    densityTime.setWrap(lattice::loopPoint);
    colorTime.setWrap(lattice::loopPoint);
    bindDriftAndTimes(pluginDevice);
    bindLook(pluginDevice);
}

DeprecatedVoronoi::~DeprecatedVoronoi() {
    listeners.removeAll();
}

// Speed grows with the smaller scale component: scale (4, 2) and speed 10 give (2 × 1.25 + 3) × 1
// = 5.5.
double DeprecatedVoronoi::moveSpeedFor(float speed) const {
    return (std::min(scale.x, scale.y) * 1.25 + 3.0) * (speed * 0.1);
}

void DeprecatedVoronoi::bindDriftAndTimes(const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    // Each clock's speed is the parameter times its own factor: 1, 0.1 and 0.4.
    listeners.addListener(param("motionSpeed"), timeSpeedListener(pointDisplaceTime, 1.0));
    listeners.addListener(param("colorRate"), timeSpeedListener(colorTime, 0.1));
    listeners.addListener(param("densityRate"), timeSpeedListener(densityTime, 0.4));
    // moveSpeed and moveAngle are stored as well as applied, because updateScaleAngleOffset
    // reapplies both whenever scale or angle changes.
    listeners.addListener(param("moveSpeed"), [this](DeviceParam* p) {
        moveSpeed = p->getFloat(0, 0.0f);
        move.setSpeed(p->getTransportState(), moveSpeedFor(moveSpeed));
    });
    listeners.addListener(param("moveAngle"), [this](DeviceParam* p) {
        moveAngle = p->getFloat(0, 0.0f);
        // Direction is (-90 - moveAngle) degrees plus the pattern angle: moveAngle 0 with angle 0
        // gives -π/2.
        move.setDirection(p->getTransportState(), (-90.0 - moveAngle) * degreesToRadians + angle);
    });
    listeners.addListener(scaleAngleOffsetAnchor, [this](DeviceParam* p) { updateScaleAngleOffset(p); });
}

void DeprecatedVoronoi::bindLook(const DevicePointer& pluginDevice) {
    auto param = [&pluginDevice](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    // Converted from degrees to radians before it becomes a uniform: 180 arrives as π.
    pass.addParamWithUniform<float>(param("spreadAngle"),
                                    [](float v) { return static_cast<float>(v * degreesToRadians); });
    for (const char* name : {"dryWet", "spread_input", "brightness_input", "bleed_input", "color_input",
                             "densityMinVal", "densityMaxVal", "hueShift"})
        pass.addParamWithUniform<float>(param(name));
    // One parameter drives two uniforms: uMonoColor maps colorRange 0 to 0.35 onto 1 down to 0,
    // while uMultiColorMix maps 0 to 1 onto 0 to 1.
    listeners.addListener(param("colorRange"), [this](DeviceParam* p) {
        const float v = p->getFloat(0, 0.0f);
        pass.getProcessor().setUniform("uMonoColor"_sym,
                                       quenlark::foundation::mapSineOut(v, 0.0f, 0.35f, 1.0f, 0.0f, 2.0f));
        pass.getProcessor().setUniform("uMultiColorMix"_sym,
                                       quenlark::foundation::mapSineIn(v, 0.0f, 1.0f, 0.0f, 1.0f, 0.9f));
    });
    pass.addParamWithUniform<float>(param("brightness"));
    pass.addParamWithUniform<float>(param("saturation"));
    pass.addParamWithUniform<float>(fillParam);
    pass.addParamWithUniform<float>(featherParam);
    pass.addParamWithUniform<float>(roundnessParam, lattice::roundnessUniform);
    // A change to any of fill, roundness or feather recomputes uFeatherMultInfluence from the
    // current values of all three, alongside each one's own uniform.
    for (const auto& kept : {fillParam, roundnessParam, featherParam})
        listeners.addListener(kept, [this](DeviceParam*) {
            pass.getProcessor().setUniform("uFeatherMultInfluence"_sym,
                                           lattice::featherInfluence(fillParam->getFloat(0, 0.0f),
                                                                     featherParam->getFloat(0, 0.0f),
                                                                     roundnessParam->getFloat(0, 0.0f)));
        });
    // Scaled on the way in: displace 1 gives 0.35; bleedTintShape below maps 0 to 0.5 and 1 to 0.
    pass.addParamWithUniform<float>(param("displace"), [](float v) { return v * 0.35f; });
    for (const char* name : {"density", "densityTransition", "bleed"})
        pass.addParamWithUniform<float>(param(name));
    pass.addParamWithUniform<glm::vec4>(param("bleedTint"));
    for (const char* name : {"bleedTintArea", "bleedTintFeather"})
        pass.addParamWithUniform<float>(param(name));
    pass.addParamWithUniform<float>(param("bleedTintShape"), [](float v) { return 0.5f - 0.5f * v; });
    pass.addParamWithUniform<int>(param("mode"));
    pass.addParamWithUniform<bool>(param("bleedEnabled"));
    pass.addParamWithUniform<bool>(param("inputEnabled"));
}

void DeprecatedVoronoi::updateScaleAngleOffset(DeviceParam* parameter) {
    // Ignored unless the first value exists and the eight values at indices 0 to 7 are finite, so
    // a partial packet leaves every stored value, scaleReceived included, unchanged.
    if (!parameter->hasValue(0) || !hasFiniteValues(*parameter, 8))
        return;
    const auto& time = parameter->getTransportState();
    auto value = [parameter](std::size_t i) { return parameter->getFloat(i, 0.0f); };
    auto& processor = pass.getProcessor();
    scaleReceived = true;
    // Layout: 0–1 scale (times 0.4), 2 angle in degrees, 3–4 offset (negated), 5–6 anchor, 7 seed
    // stretch.
    scale = {value(0) * 0.4f, value(1) * 0.4f};
    processor.setUniform("uScale"_sym, scale);
    seedScaleStretch = lattice::seedScaleStretch(value(7), true);
    processor.setUniform("uSeedScaleStretch"_sym, seedScaleStretch);
    move.setScale(time, {seedScaleStretch.x, seedScaleStretch.y});
    angle = static_cast<float>(value(2) * degreesToRadians);
    processor.setUniform("uAngle"_sym, angle);
    const glm::vec2 offset{-value(3), -value(4)};
    const glm::vec2 anchor{value(5), value(6)};
    // Scale, stretch and angle are set first, because the move clock and the offset compensation
    // below both read them.
    move.setDirection(time, (-90.0 - moveAngle) * degreesToRadians + angle);
    move.setSpeed(time, moveSpeedFor(moveSpeed));
    // Only the change since the last packet is added: moving offset x from 0 to 0.1 adds the
    // turned and scaled delta of (-0.1, 0) once, and an unchanged value adds nothing.
    addOffsetCompensation(anchor - lastAnchor);
    addOffsetCompensation(offset - lastOffset);
    processor.setUniform("uAnchor"_sym, anchor);
    lastAnchor = anchor;
    lastOffset = offset;
}

void DeprecatedVoronoi::addOffsetCompensation(glm::vec2 delta) {
    // The compensation accumulates across packets; each delta is turned by the current angle and
    // scaled by seedScaleStretch * scale, and wrapCompensation is then applied to the sum.
    offsetCompensation = lattice::wrapCompensation(
        addTurnedOffset(offsetCompensation, delta, angle, seedScaleStretch * scale));
}

void DeprecatedVoronoi::render(const TransportState& transport, const std::shared_ptr<Fbo>& source,
                               const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol antiAlias("uAntiAliasAmt"), offsetUniform("uOffset"), densTime("uDensTime"),
        colTime("uColTime"), displaceTime("uPointDisplaceTime"), vuTexDim0("vuTexDim0"), noise256("noise256");
    auto& processor = pass.getProcessor();
    if (!scaleReceived || !processor.canDraw() || !noiseTexture) {
        source->blitTo(target);
        return;
    }
    const glm::ivec2 size = source->getSize();
    // Grows with scale and shrinks with resolution: scale (4, 4) on 1920×1080 gives 8 / 1080 ≈
    // 0.0074.
    processor.setUniform(antiAlias, (scale.x + scale.y) / static_cast<float>(std::min(size.x, size.y)));
    // The move clock's position minus the compensation, turned by wrapAngle with the usual 2D
    // rotation before it becomes uOffset.
    const glm::vec2 e = move.getValue(transport).toVec2() - offsetCompensation;
    const float c = std::cos(lattice::wrapAngle);
    const float s = std::sin(lattice::wrapAngle);
    processor.setUniform(offsetUniform, glm::vec2(e.x * c - e.y * s, e.x * s + e.y * c));
    processor.setUniform(densTime, static_cast<float>(densityTime.getValue(transport)));
    processor.setUniform(colTime, static_cast<float>(colorTime.getValue(transport)));
    processor.setUniform(displaceTime, static_cast<float>(pointDisplaceTime.getValue(transport)));
    processor.setUniform(vuTexDim0, size);
    processor.setInputTexture(source->getColorTexture());
    processor.setTexture(noise256, noiseTexture);
    processor.draw(target);
}
