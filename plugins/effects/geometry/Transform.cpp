/*
 * Drives the transform shader from device parameters, choosing at construction how the geometry
 * arrives by device version. From version 5 on, one packed parameter's listener writes the
 * geometry uniforms itself; older devices register each setting with the pass. Either way,
 * listeners keep copies of offset, scale, link, rotation and dry/wet, which render uses only to
 * decide whether to draw or copy the source unchanged. Wrap, wrap gain and dry/wet are registered
 * the same way for every version.
 */
#include "plugins/effects/geometry/Transform.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/DeviceParam.h"
#include "render/ShaderStagePairs.h"

#include <cmath>
#include <numbers>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// From this version on, the device packs the geometry into "transformData".
constexpr int packedDataVersion = 5;

glm::vec2 vec2Of(const DeviceParam& parameter) {
    // Missing components read as 0.
    return {parameter.getFloat(0, 0.0f), parameter.getFloat(1, 0.0f)};
}

} // namespace

Transform::Transform(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::transform.vertex, pairs::transform.fragment) {
    // The choice is made once here; the binding stays as built for the object's lifetime.
    if (pluginDevice->getVersion() >= packedDataVersion)
        bindTransformData(pluginDevice);
    else
        bindSeparateSettings(pluginDevice);
    pass.addParamWithUniform<int>(pluginDevice->getOrCreateParam("wrap"_sym));
    pass.addParamWithUniform<float>(pluginDevice->getOrCreateParam("wrapGain"_sym));
    // dryWet starts at 0, so render copies the source through until a value reaches this listener.
    const auto dryWetParam = pluginDevice->getOrCreateParam("dryWet"_sym);
    pass.addParamWithUniform<float>(dryWetParam);
    listeners.addListener(dryWetParam,
                          [this](DeviceParam* parameter) { dryWet = parameter->getFloat(0, 0.0f); });
}

Transform::~Transform() {
    // Removes the listeners first, since their lambdas write into this object's fields.
    listeners.removeAll();
}

float Transform::shaderRotation(float degrees) {
    // 90 degrees gives about -1.5708.
    return -degrees * 2.0f * std::numbers::pi_v<float> / 360.0f;
}

void Transform::bindSeparateSettings(const DevicePointer& pluginDevice) {
    pass.addParamWithUniform<glm::vec2>(pluginDevice->getOrCreateParam("anchor"_sym));
    const auto offsetParam = pluginDevice->getOrCreateParam("offset"_sym);
    pass.addParamWithUniform<glm::vec2>(offsetParam);
    listeners.addListener(offsetParam, [this](DeviceParam* parameter) { offset = vec2Of(*parameter); });
    const auto scaleParam = pluginDevice->getOrCreateParam("scale"_sym);
    pass.addParamWithUniform<glm::vec2>(scaleParam);
    listeners.addListener(scaleParam, [this](DeviceParam* parameter) { scale = vec2Of(*parameter); });
    const auto linkParam = pluginDevice->getOrCreateParam("linkScale"_sym);
    pass.addParamWithUniform<bool>(linkParam);
    listeners.addListener(
        linkParam, [this](DeviceParam* parameter) { linkScale = parameter->getFloat(0, 0.0f) >= 0.5f; });
    const auto rotationParam = pluginDevice->getOrCreateParam("rotation"_sym);
    // Hands shaderRotation to the pass with the parameter, so the uniform is in shader radians
    // while the listener keeps degrees for isIdentity.
    pass.addParamWithUniform<float>(rotationParam, shaderRotation);
    listeners.addListener(rotationParam,
                          [this](DeviceParam* parameter) { rotationDegrees = parameter->getFloat(0, 0.0f); });
}

// Offset, anchor, scale (1 on an axis the device leaves out), link, rotation in degrees.
void Transform::bindTransformData(const DevicePointer& pluginDevice) {
    listeners.addListener(
        pluginDevice->getOrCreateParam("transformData"_sym), [this](DeviceParam* parameter) {
            static const Symbol offsetName("uOffset"), anchorName("uAnchor"), scaleName("uScale"),
                linkName("uLinkScale"), rotationName("uRotation");
            offset = {parameter->getFloat(0, 0.0f), parameter->getFloat(1, 0.0f)};
            // The anchor is not kept as a member because isIdentity ignores it.
            const glm::vec2 anchor{parameter->getFloat(2, 0.0f), parameter->getFloat(3, 0.0f)};
            scale = {parameter->getFloat(4, 1.0f), parameter->getFloat(5, 1.0f)};
            linkScale = parameter->getFloat(6, 0.0f) >= 0.5f;
            rotationDegrees = parameter->getFloat(7, 0.0f);
            // The uniforms are set here at change time, since the packed parameter is not
            // registered with the pass.
            auto& processor = pass.getProcessor();
            processor.setUniform(offsetName, offset);
            processor.setUniform(anchorName, anchor);
            processor.setUniform(scaleName, scale);
            processor.setUniform(linkName, linkScale);
            processor.setUniform(rotationName, shaderRotation(rotationDegrees));
        });
}

bool Transform::isIdentity() const {
    // Only exactly -360, 0 and 360 count as unturned; 720 or 0.001 do not.
    const bool unturned = rotationDegrees == -360.0f || rotationDegrees == 0.0f || rotationDegrees == 360.0f;
    // Scale within 0.0001 of 1 counts as 1; with link on only x is checked, so (1, 2) linked is
    // unscaled.
    const bool unscaled =
        std::abs(scale.x - 1.0f) < 0.0001f && (linkScale || std::abs(scale.y - 1.0f) < 0.0001f);
    return unturned && offset == glm::vec2(0.0f) && unscaled;
}

void Transform::render(const TransportState&, const std::shared_ptr<Fbo>& source,
                       const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol texDim("vuTexDim0");
    // Drawing is skipped with dry/wet at 0 or identity geometry, whatever the wrap settings.
    if (dryWet == 0.0f || isIdentity() || !pass.getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    auto& processor = pass.getProcessor();
    processor.setUniform(texDim, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
