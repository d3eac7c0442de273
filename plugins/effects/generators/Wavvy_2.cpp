/*
 * Runs wavvy versions 2 to 4 in one class. The device version, read in the constructor, picks the
 * shader pair and sets oldVersion, which then decides how each parameter is scaled and which
 * uniforms render sends. parameterChanged stores values and running-time speeds. Render reads the
 * phase and drift at the frame's transport, sends either the old or the version 4 uniform set plus
 * the shared ones, and draws. The phase and drift wrap at 600.
 */
#include "plugins/effects/generators/Wavvy_2.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/generators/RunningValueListeners.h"
#include "plugins/effects/generators/Wavvy.h"
#include "render/ShaderStagePairs.h"


using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::ShaderStagePair;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Any version other than 2 or 3 gets the version 4 shader pair.
ShaderStagePair stagesFor(int version) {
    if (version == 2)
        return pairs::deprecatedWavvy2;
    if (version == 3)
        return pairs::deprecatedWavvy3;
    return pairs::wavvy4;
}

} // namespace

Wavvy_2::Wavvy_2(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      pass(stagesFor(pluginDevice->getVersion()).vertex, stagesFor(pluginDevice->getVersion()).fragment),
      oldVersion(pluginDevice->getVersion() < 4) {
    phase.setWrap(600.0);
    move.setWrap({600.0, 600.0});
}

// For versions below 4, the speed is 5 · movement · (2 · scale + 0.6). For version 4, it is
// movement · 0.1 · scale · 1.25; for example, scale 0.4 and movement 2 give 0.1 units per second.
// It is called from both movement and, in version 4, scale, so the drift follows later scale
// changes there.
void Wavvy_2::applyMoveSpeed(const quenlark::foundation::live::TransportState& time) {
    if (oldVersion)
        move.setSpeed(time, 5.0 * movement * (2.0 * scale + 0.6));
    else
        move.setSpeed(time, (movement * 0.1) * (scale * 1.25));
}

void Wavvy_2::parameterChanged(const Symbol& name,
                               const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol motionName("motion"), amountName("amount"), scaleName("scale"), wrapName("wrap"),
        wrapAName("wrapA"), wrapBName("wrapB"), wrapGainName("wrapGain"),
        wrapInterpolationName("wrapInterpolation"), complexName("complex"), angleName("angle"),
        movementName("movement"), shapeName("shape"), edgeName("edge");
    const float v = parameter->getFloat(0, 0.0f);
    const auto& time = parameter->getTransportState();
    if (name == motionName) {
        // Version 4 scales motion by 0.06 before the shared curve, so v = 1 gives about 0.124
        // instead of 5.
        phase.setSpeed(time, wavvyPhaseSpeed(v * (oldVersion ? 1.0f : 0.06f)));
    } else if (name == amountName) {
        amount = 2.0f * v;
    } else if (name == scaleName) {
        // Old versions offset the scale by 0.2; version 4 multiplies it by 0.4.
        scale = oldVersion ? v + 0.2f : 0.4f * v;
        if (!oldVersion)
            applyMoveSpeed(time);
    } else if (name == wrapName) {
        wrap = parameter->getInt(0, 0);
    } else if (name == wrapAName) {
        wrapA = parameter->getInt(0, 0);
    } else if (name == wrapBName) {
        wrapB = parameter->getInt(0, 0);
    } else if (name == wrapGainName) {
        wrapGain = v;
    } else if (name == wrapInterpolationName) {
        wrapInterpolation = v;
    } else if (name == complexName) {
        complex = parameter->getInt(0, 0) != 0;
    } else if (name == angleName) {
        // Version 4 turns the angle to −v − 90 degrees, so 0 becomes −π/2.
        move.setDirection(time, (oldVersion ? v : -v - 90.0f) * degreesToRadians);
    } else if (name == movementName) {
        movement = v;
        applyMoveSpeed(time);
    } else if (name == shapeName) {
        // Old versions take shape and version 4 takes edge, both into the one member sent as the
        // shape or edge uniform.
        if (oldVersion)
            shape = v;
    } else if (name == edgeName) {
        if (!oldVersion)
            shape = v;
    }
}

// Old shaders get the amount and 8 · scale squared, plus the two mixed edge modes.
void Wavvy_2::setOldVersionUniforms(quenlark::lumatrope::ShaderProcessor& processor, glm::ivec2 size) {
    static const Symbol texdim("texdim"), amountUniform("amount"), scaleUniform("scale"),
        wrapModeUniform("wrapMode"), shapeUniform("shape");
    processor.setUniform(texdim, size);
    processor.setUniform(amountUniform, amount * amount);
    processor.setUniform(scaleUniform, (8.0f * scale) * (8.0f * scale));
    processor.setUniform(wrapModeUniform, modeMixWeights(wrapA, wrapB, wrapInterpolation));
    processor.setUniform(shapeUniform, shape);
}

// Version 4 gets the raw amount and scale, and one wrap mode with its gain.
void Wavvy_2::setVersion4Uniforms(quenlark::lumatrope::ShaderProcessor& processor, glm::ivec2 size) {
    static const Symbol vuTexDim0("vuTexDim0"), amountUniform("amount"), scaleUniform("scale"),
        uWrap("uWrap"), uWrapGain("uWrapGain"), uEdge("uEdge");
    processor.setUniform(vuTexDim0, size);
    processor.setUniform(amountUniform, amount);
    processor.setUniform(scaleUniform, scale);
    processor.setUniform(uWrap, wrap);
    processor.setUniform(uWrapGain, wrapGain);
    processor.setUniform(uEdge, shape);
}

void Wavvy_2::render(const quenlark::foundation::live::TransportState& transport,
                     const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                     const SidechainTextures&) {
    static const Symbol complexUniform("complex"), xmove("xmove"), ymove("ymove"), progress("progress");
    auto& processor = pass.getProcessor();
    // The picture is copied when the amount is zero or the shader cannot draw.
    if (amount == 0.0f || !processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    const auto t = static_cast<float>(phase.getValue(transport));
    const auto drift = move.getValue(transport).toVec2();
    if (oldVersion)
        setOldVersionUniforms(processor, source->getSize());
    else
        setVersion4Uniforms(processor, source->getSize());
    processor.setUniform(complexUniform, complex);
    processor.setUniform(xmove, drift.x);
    processor.setUniform(ymove, drift.y);
    processor.setUniform(progress, t);
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
