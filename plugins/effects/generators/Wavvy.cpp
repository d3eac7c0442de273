/*
 * Runs the first wavvy device. parameterChanged stores each incoming value, scaled, either in a
 * member or as the speed or direction of a running time. Render reads the noise phase and drift at
 * the frame's transport and sends every stored value as a uniform before drawing. Both the phase
 * and the drift wrap at 5000.
 */
#include "plugins/effects/generators/Wavvy.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/generators/RunningValueListeners.h"
#include "render/ShaderStagePairs.h"

#include <cmath>

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

double wavvyPhaseSpeed(float motion) {
    const double v = motion;
    const double sign = v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
    return 5.0 * sign * std::pow(std::abs(v), 1.31415);
}

Wavvy::Wavvy(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::deprecatedWavvy.vertex, pairs::deprecatedWavvy.fragment) {
    phase.setWrap(5000.0);
    move.setWrap({5000.0, 5000.0});
}

void Wavvy::parameterChanged(const Symbol& name,
                             const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol motionName("motion"), amountName("amount"), scaleName("scale"), wrapAName("wrapA"),
        wrapBName("wrapB"), wrapInterpolationName("wrapInterpolation"), complexName("complex"),
        angleName("angle"), movementName("movement"), shapeName("shape");
    const float v = parameter->getFloat(0, 0.0f);
    const auto& time = parameter->getTransportState();
    // Names not listed here are ignored.
    if (name == motionName)
        phase.setSpeed(time, wavvyPhaseSpeed(v));
    else if (name == amountName)
        amount = 2.0f * v;
    else if (name == scaleName)
        scale = v + 0.2f;
    else if (name == wrapAName)
        wrapA = parameter->getInt(0, 0);
    else if (name == wrapBName)
        wrapB = parameter->getInt(0, 0);
    else if (name == wrapInterpolationName)
        wrapInterpolation = v;
    else if (name == complexName)
        complex = parameter->getInt(0, 0) != 0;
    else if (name == angleName)
        move.setDirection(time, v * degreesToRadians);
    else if (name == movementName)
        move.setSpeed(time, 5.0 * v * (2.0 * scale + 0.6));
    else if (name == shapeName)
        shape = v;
}

void Wavvy::render(const quenlark::foundation::live::TransportState& transport,
                   const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                   const SidechainTextures&) {
    static const Symbol amountUniform("amount"), scaleUniform("scale"), shapeUniform("shape"),
        wrapModeUniform("wrapMode"), complexUniform("complex"), xmove("xmove"), ymove("ymove"),
        progressX("progressX"), progressY("progressY"), texdim("texdim");
    auto& processor = pass.getProcessor();
    // The picture is copied unchanged when the shader cannot draw.
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    const auto t = static_cast<float>(phase.getValue(transport));
    const auto drift = move.getValue(transport).toVec2();
    processor.setUniform(amountUniform, amount * amount);
    processor.setUniform(scaleUniform, (8.0f * scale) * (8.0f * scale));
    processor.setUniform(shapeUniform, shape);
    // The two edge modes are sent as weights mixed by wrapInterpolation.
    processor.setUniform(wrapModeUniform, modeMixWeights(wrapA, wrapB, wrapInterpolation));
    processor.setUniform(complexUniform, complex);
    processor.setUniform(xmove, drift.x);
    processor.setUniform(ymove, drift.y);
    processor.setUniform(progressX, t);
    // The y progress runs backwards from 180 against the same phase.
    processor.setUniform(progressY, 180.0f - t);
    processor.setUniform(texdim, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
