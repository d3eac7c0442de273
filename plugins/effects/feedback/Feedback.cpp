/*
 * Binds the feedback shader's uniforms to device parameters, choosing the set by device version,
 * and mixes the picture with either its own previous output or a sidechain tap. update refreshes
 * the sidechain key each frame. render tests the local ratio and inputGain copies to decide
 * whether to draw at all. feedbackImage stays empty until the first drawn frame; afterwards it
 * holds the last output of the self-feedback path.
 */
#include "plugins/effects/feedback/Feedback.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/util/Curves.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

Symbol sidechainIdInput() {
    static const Symbol input("sidechainId");
    return input;
}

// Version 3 devices send a ratio that is eased in: (1 - cos(pi/2 * v))².
float easedRatio(float value) {
    return quenlark::foundation::mapSineIn(value, 0.0f, 1.0f, 0.0f, 1.0f, 2.0f);
}

} // namespace

Feedback::Feedback(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), mainPass(pairs::feedback.vertex, pairs::feedback.fragment),
      sidechainEnabledParam(pluginDevice->getOrCreateParam("sidechainEnabled"_sym)),
      sidechainIdParam(pluginDevice->getOrCreateParam(sidechainIdInput())) {
    bindParameters(*pluginDevice, pluginDevice->getVersion());
}

Feedback::~Feedback() {
    listeners.removeAll();
}

void Feedback::bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel,
                              int version) {
    auto param = [&](const char* name) { return deviceModel.getOrCreateParam(Symbol(name)); };
    // Only version 3 passes the ratio through easedRatio before the shader sees it. The member
    // copy below stays raw, which still suits render's test, because the eased curve gives 0 at 0.
    if (version == 3)
        mainPass.addParamWithUniform<float>(param("ratio"), easedRatio);
    else
        mainPass.addParamWithUniform<float>(param("ratio"));
    mainPass.addParamWithUniform<float>(param("inputGain"));
    // inputGain and ratio are also kept as members, so render can test them without reading
    // parameters.
    listeners.addListener(param("inputGain"), [this](DeviceParam* p) { inputGain = p->getFloat(0, 0.0f); });
    mainPass.addParamWithUniform<float>(param("fbGain"));
    listeners.addListener(param("ratio"), [this](DeviceParam* p) { ratio = p->getFloat(0, 0.0f); });
    mainPass.addParamWithUniform<float>(param("wrapGain"));
    mainPass.addParamWithUniform<int>(param("blendMode"));
    mainPass.addParamWithUniform<int>(param("wrap"));
    // Version 5 takes its transform from one packed parameter and returns here, so rotation,
    // offsetPolar, scale, linkScale and anchor are never bound as separate uniforms for it.
    if (version == 5) {
        listeners.addListener(param("transformData"), [this](DeviceParam* p) { setTransformData(*p); });
        return;
    }
    mainPass.addParamWithUniform<float>(param("rotation"));
    mainPass.addParamWithUniform<glm::vec2>(param("offsetPolar"));
    mainPass.addParamWithUniform<glm::vec2>(param("scale"));
    mainPass.addParamWithUniform<bool>(param("linkScale"));
    mainPass.addParamWithUniform<glm::vec2>(param("anchor"));
}

void Feedback::setTransformData(const DeviceParam& transformData) {
    static const Symbol uOffsetPolar("uOffsetPolar");
    static const Symbol uAnchor("uAnchor");
    static const Symbol uScale("uScale");
    static const Symbol uLinkScale("uLinkScale");
    static const Symbol uRotation("uRotation");
    // Packed layout: 0–1 offset, 2–3 anchor, 4–5 scale (1 when missing), 6 linkScale as a flag
    // that is set from 0.5 upward, 7 rotation.
    auto value = [&](std::size_t index, float fallback = 0.0f) {
        return transformData.getFloat(index, fallback);
    };
    auto& pass = mainPass.getProcessor();
    pass.setUniform(uOffsetPolar, glm::vec2(value(0), value(1)));
    pass.setUniform(uAnchor, glm::vec2(value(2), value(3)));
    pass.setUniform(uScale, glm::vec2(value(4, 1.0f), value(5, 1.0f)));
    pass.setUniform(uLinkScale, value(6) >= 0.5f);
    pass.setUniform(uRotation, value(7));
}

void Feedback::update(const quenlark::foundation::live::TransportState&) {
    setSidechain(sidechainIdInput(), sidechainKeyFromParam(*sidechainIdParam, postFxTap()));
}

void Feedback::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                      const std::shared_ptr<Fbo>& target, const SidechainTextures& sidechainImages) {
    static const Symbol vuTexDim0("vuTexDim0");
    static const Symbol tex1("tex1");
    // Only an exact value of 1 turns on the sidechain path.
    const bool sidechainEnabled = sidechainEnabledParam->getInt(0, 0) == 1;
    auto& pass = mainPass.getProcessor();
    // A ratio of 0 with inputGain 1 leaves the shader out and outputs the plain picture. In
    // self-feedback mode that picture is still stored once feedbackImage exists, so feeding back
    // resumes from the current frame.
    if ((ratio == 0.0f && inputGain == 1.0f) || !pass.canDraw()) {
        source->blitTo(target);
        if (!sidechainEnabled && feedbackImage)
            target->blitTo(feedbackImage);
        return;
    }
    ensureOwnedTarget(feedbackImage, source->getSize(), true);
    pass.setUniform(vuTexDim0, source->getSize());
    pass.setInputTexture(source->getColorTexture());
    // The sidechain path returns without touching feedbackImage, which keeps whatever the
    // self-feedback path stored last.
    if (sidechainEnabled) {
        pass.setTexture(tex1,
                        getSidechainTexture(sidechainImages, sidechainIdInput(), source)->getColorTexture());
        pass.draw(target);
        return;
    }
    pass.setTexture(tex1, feedbackImage->getColorTexture());
    pass.draw(target);
    // Copied after the draw, so the next frame reads this frame's output as tex1.
    target->blitTo(feedbackImage);
}
