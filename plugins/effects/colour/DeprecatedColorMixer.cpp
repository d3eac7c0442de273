/*
 * Holds three passes (RGB, Oklab and YUV), each given its own subset of parameters, and picks one
 * per frame from the colorSpace value that a listener keeps in a member. update turns the
 * sidechainTex parameter into a track key and registers it under the sidechainTex symbol; render
 * fetches the texture for that symbol, handing getSidechainTexture the source as its last
 * argument, binds it, and draws the source through the chosen pass. The pass is skipped with a
 * plain copy only when it cannot draw.
 */
#include "plugins/effects/colour/DeprecatedColorMixer.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// A function-local static built on first call, so update and render register and bind under the
// very same symbol.
Symbol olderMixerSidechainInput() {
    static const Symbol input("sidechainTex");
    return input;
}

} // namespace

DeprecatedColorMixer::DeprecatedColorMixer(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), rgbPass(pairs::deprecatedRgbMixer.vertex, pairs::deprecatedRgbMixer.fragment),
      oklabPass(pairs::deprecatedOklabMixer.vertex, pairs::deprecatedOklabMixer.fragment),
      yuvPass(pairs::deprecatedYuvMixer.vertex, pairs::deprecatedYuvMixer.fragment) {
    auto param = [&](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    rgbPass.addParamWithUniform<glm::vec3>(param("rgbMixRatios"));
    rgbPass.addParamWithUniform<glm::vec3>(param("rgbMult"));
    // dryWet is bound on all three passes so the amount holds whichever colour space is chosen.
    rgbPass.addParamWithUniform<float>(param("dryWet"));
    yuvPass.addParamWithUniform<float>(param("dryWet"));
    oklabPass.addParamWithUniform<float>(param("dryWet"));
    rgbPass.addParamWithUniform<float>(param("hueShift"));
    yuvPass.addParamWithUniform<glm::vec2>(param("yuvMixRatios"));
    yuvPass.addParamWithUniform<glm::vec2>(param("yuvMult"));
    oklabPass.addParamWithUniform<float>(param("oklabMix"));
    oklabPass.addParamWithUniform<float>(param("oklabMult"));
    // Kept as a parameter, not bound as a uniform: its value becomes a track key in update.
    sidechainParam = param("sidechainTex");
    // Read as an integer: 1 selects YUV, 2 Oklab, and 0 or any other value RGB.
    listeners.addListener(param("colorSpace"), [this](DeviceParam* p) { colourSpace = p->getInt(0, 0); });
}

DeprecatedColorMixer::~DeprecatedColorMixer() {
    listeners.removeAll();
}

void DeprecatedColorMixer::update(const quenlark::foundation::live::TransportState&) {
    // Registered anew on each call, so a changed sidechainTex value takes effect on the next
    // update.
    setSidechain(olderMixerSidechainInput(), sidechainKeyFromParam(*sidechainParam, postFxTap()));
}

void DeprecatedColorMixer::render(const quenlark::foundation::live::TransportState&,
                                  const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                                  const SidechainTextures& sidechainImages) {
    // Example: colourSpace 2 picks oklabPass; colourSpace 7 falls through to rgbPass.
    auto& pass = (colourSpace == 1 ? yuvPass : colourSpace == 2 ? oklabPass : rgbPass).getProcessor();
    if (!pass.canDraw()) {
        source->blitTo(target);
        return;
    }
    pass.setTexture(olderMixerSidechainInput(),
                    getSidechainTexture(sidechainImages, olderMixerSidechainInput(), source)->getColorTexture());
    pass.setInputTexture(source->getColorTexture());
    pass.draw(target);
}
