/*
 * Caches the ray parameters as they arrive and uploads them as shader uniforms on every frame,
 * along with the transport time and the source size. It then draws the source through one shader
 * pass. parameterChanged only stores values, and render alone touches the shader, so a change
 * takes effect on the next frame.
 */
#include "plugins/effects/stylize/Ray.h"

#include "foundation/live/model/DeviceParam.h"
#include "render/ShaderStagePairs.h"

#include <cmath>

namespace quenlark::lumatrope {

using foundation::Symbol;
using foundation::live::DeviceParam;
using foundation::live::TransportState;
namespace pairs = shaderStagePairs;

// The pass is built from the ray vertex and fragment stages.
Ray::Ray(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::ray.vertex, pairs::ray.fragment) {}

float Ray::shaderXyBend(float bend) {
    // The power of 2.5 keeps small bends near 1 and steepens large ones: b = 0.5 gives 0.5^2.5 ≈
    // 0.18, so the result is 2^0.18 ≈ 1.13.
    const float magnitude = std::pow(std::abs(bend), 2.5f);
    // The sign chooses the exponent's side, so b and -b give reciprocal results: b = 1 gives 2, b
    // = -1 gives 0.5 and b = 0 gives 1.
    return std::pow(2.0f, bend < 0.0f ? -magnitude : magnitude);
}

void Ray::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    static const Symbol lightPos("lightPos"), dryName("dry"), wetName("wet"), rayLengthName("rayLength"),
        decayName("decay"), fadeInName("fadeIn"), lumThresh("lumThresh"), hiPassName("hiPass"),
        xyBendName("xyBend");
    // This is the first component, 0 when absent; every float parameter except lightPos uses only
    // this one.
    const float value = parameter->getFloat(0, 0.0f);
    // Names not listed here are ignored and leave the stored values as they were.
    if (name == lightPos)
        lightPosition = {value, parameter->getFloat(1, 0.0f), parameter->getFloat(2, 0.0f)};
    else if (name == dryName)
        dry = value;
    else if (name == wetName)
        wet = value;
    else if (name == rayLengthName)
        rayLength = value;
    else if (name == decayName)
        decay = value;
    else if (name == fadeInName)
        fadeIn = value;
    else if (name == lumThresh)
        luminanceThreshold = value;
    else if (name == hiPassName)
        hiPass = parameter->getInt(0, 0);
    else if (name == xyBendName)
        xyBend = value;
}

void Ray::render(const TransportState& transport, const std::shared_ptr<Fbo>& source,
                 const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    static const Symbol lightPos("lightPos"), dryName("dry"), wetName("wet"), rayLengthName("rayLength"),
        decayName("decay"), fadeInName("fadeIn"), lumThresh("lumThresh"), hiPassName("hiPass"),
        xyBendName("xyBend"), timeName("time"), texDim("texdim");
    auto& processor = pass.getProcessor();
    // When the shader cannot draw, the source is copied unchanged so the chain still gets a
    // picture.
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    processor.setUniform(lightPos, lightPosition);
    processor.setUniform(dryName, dry);
    processor.setUniform(wetName, wet);
    processor.setUniform(rayLengthName, rayLength);
    processor.setUniform(decayName, decay);
    processor.setUniform(fadeInName, fadeIn);
    processor.setUniform(lumThresh, luminanceThreshold);
    processor.setUniform(hiPassName, hiPass);
    // The bend is converted at upload, so the stored value stays in the device's units.
    processor.setUniform(xyBendName, shaderXyBend(xyBend));
    // The transport time is narrowed to float for the uniform.
    processor.setUniform(timeName, static_cast<float>(transport.getTime()));
    processor.setUniform(texDim, source->getSize());
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}

} // namespace quenlark::lumatrope
