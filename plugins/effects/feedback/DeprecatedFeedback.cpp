/*
 * Runs one feedback pass against two buffers it owns. Each render first draws the shader from the
 * picture and echoA into echoB. It then writes target as the picture with echoA composited over
 * it, and finally copies echoB into echoA, so the echo shown is the one computed a frame earlier.
 * parameterChanged only rescales and stores the values that render sends as uniforms.
 */
#include "plugins/effects/feedback/DeprecatedFeedback.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/EffectMath.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

DeprecatedFeedback::DeprecatedFeedback(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::deprecatedFeedback.vertex, pairs::deprecatedFeedback.fragment) {}

void DeprecatedFeedback::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol amountName("amount");
    static const Symbol gainName("gain");
    static const Symbol offsetxName("offsetx");
    static const Symbol offsetyName("offsety");
    static const Symbol originxName("originx");
    static const Symbol originyName("originy");
    const float value = parameter->getFloat(0, 0.0f);
    if (name == amountName) {
        // amount and gain arrive in percent, so 50 becomes 0.5.
        amount = value / 100.0f;
    } else if (name == gainName) {
        gain = value / 100.0f;
    } else if (name == offsetxName) {
        // Offsets are scaled down by 1000: 5 becomes 0.005.
        offset.x = value / 1000.0f;
    } else if (name == offsetyName) {
        offset.y = value / 1000.0f;
    } else if (name == originxName) {
        origin.x = value / 100.0f;
    } else if (name == originyName) {
        // originy is flipped: 25 becomes 0.75, and 0 becomes 1.
        origin.y = 1.0f - value / 100.0f;
    }
}

void DeprecatedFeedback::render(const quenlark::foundation::live::TransportState&,
                                const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                                const SidechainTextures&) {
    static const Symbol originUniform("origin");
    static const Symbol offsetUniform("offset");
    static const Symbol gainUniform("gain");
    static const Symbol amountUniform("amount");
    static const Symbol tex1("tex1");
    auto& processor = pass.getProcessor();
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    // Both buffers are ensured at the source's size before the pass reads echoA and draws into
    // echoB.
    ensureOwnedTarget(echoA, source->getSize(), true);
    ensureOwnedTarget(echoB, source->getSize(), true);
    processor.setUniform(originUniform, origin);
    processor.setUniform(offsetUniform, offset);
    processor.setUniform(gainUniform, gain);
    // The stored amount is shaped by easeOutQuint here, not when it arrives.
    processor.setUniform(amountUniform, easeOutQuint(amount));
    processor.setInputTexture(source->getColorTexture());
    processor.setTexture(tex1, echoA->getColorTexture());
    processor.draw(echoB);

    const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(target->getWidth()),
                          static_cast<float>(target->getHeight()));
    // Replace lays the plain picture over the whole target, then Over puts the previous frame's
    // echo on top; echoA has to be drawn before the copy below overwrites it.
    replaceBlend.draw(target, source->getColorTexture(), 1.0f, whole);
    overBlend.draw(target, echoA->getColorTexture(), 1.0f, whole);
    echoB->blitTo(echoA);
}
