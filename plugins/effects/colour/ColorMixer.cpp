/*
 * Renders the colour mixer with one of three shader passes, picked by "colorSpace". The
 * constructor binds most parameters straight to uniforms of the passes, while listeners keep
 * copies of them for changesPicture. update registers the sidechain track each frame from the
 * "sidechainTex" parameter. render copies the source when the settings could not change it or the
 * pass cannot draw; otherwise it binds the source and the sidechain image and draws.
 */
#include "plugins/effects/colour/ColorMixer.h"

#include "engine/plugins/ParamConversion.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// The same name serves as the sidechain slot and the shader's sampler.
Symbol sidechainInput() {
    static const Symbol input("sidechainTex");
    return input;
}

// Returns true when any component differs exactly from the value.
bool anyNot(glm::vec3 v, float value) {
    return !(v.x == value && v.y == value && v.z == value);
}

bool anyNot(glm::vec2 v, float value) {
    return !(v.x == value && v.y == value);
}

} // namespace

// Version 3 and later use the current fragment shaders and older versions the deprecated ones; the
// vertex shaders are the same either way.
ColorMixer::ColorMixer(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      rgbPass(pairs::rgbMixer.vertex, pluginDevice->getVersion() >= 3 ? pairs::rgbMixer.fragment
                                                                      : pairs::deprecatedRgbMixer2.fragment),
      oklabPass(pairs::oklabMixer.vertex, pluginDevice->getVersion() >= 3
                                              ? pairs::oklabMixer.fragment
                                              : pairs::deprecatedOklabMixer2.fragment),
      yuvPass(pairs::yuvMixer.vertex, pluginDevice->getVersion() >= 3 ? pairs::yuvMixer.fragment
                                                                      : pairs::deprecatedYuvMixer2.fragment) {
    auto param = [&](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    rgbPass.addParamWithUniform<glm::vec3>(param("rgbMixRatio"));
    rgbPass.addParamWithUniform<glm::vec3>(param("rgbGain"));
    rgbPass.addParamWithUniform<glm::vec3>(param("rgbCurve"));
    // dryWet is bound to all three passes, so switching colour space keeps the amount.
    rgbPass.addParamWithUniform<float>(param("dryWet"));
    rgbPass.addParamWithUniform<float>(param("hueShift"));
    yuvPass.addParamWithUniform<glm::vec2>(param("yuvMixRatio"));
    yuvPass.addParamWithUniform<glm::vec2>(param("yuvGain"));
    yuvPass.addParamWithUniform<glm::vec2>(param("yuvCurve"));
    yuvPass.addParamWithUniform<float>(param("dryWet"));
    oklabPass.addParamWithUniform<float>(param("oklabMix"));
    oklabPass.addParamWithUniform<float>(param("oklabGain"));
    oklabPass.addParamWithUniform<float>(param("oklabCurve"));
    oklabPass.addParamWithUniform<float>(param("dryWet"));
    // Only version 3 and later bind "alphaMix".
    if (pluginDevice->getVersion() >= 3) {
        for (auto* pass : {&rgbPass, &yuvPass, &oklabPass})
            pass->addParamWithUniform<bool>(param("alphaMix"));
    }
    sidechainParam = param("sidechainTex");
    // These copies are read only by changesPicture; the uniforms themselves come from the bindings
    // above.
    listeners.addListener(param("colorSpace"), [this](DeviceParam* p) { colourSpace = p->getInt(0, 0); });
    listeners.addListener(param("rgbMixRatio"),
                          [this](DeviceParam* p) { rgbMixRatio = paramAs<glm::vec3>(*p); });
    listeners.addListener(param("rgbGain"), [this](DeviceParam* p) { rgbGain = paramAs<glm::vec3>(*p); });
    listeners.addListener(param("rgbCurve"), [this](DeviceParam* p) { rgbCurve = paramAs<glm::vec3>(*p); });
    listeners.addListener(param("dryWet"), [this](DeviceParam* p) { dryWet = p->getFloat(0, 0.0f); });
    listeners.addListener(param("yuvMixRatio"),
                          [this](DeviceParam* p) { yuvMixRatio = paramAs<glm::vec2>(*p); });
    listeners.addListener(param("yuvGain"), [this](DeviceParam* p) { yuvGain = paramAs<glm::vec2>(*p); });
    listeners.addListener(param("yuvCurve"), [this](DeviceParam* p) { yuvCurve = paramAs<glm::vec2>(*p); });
    listeners.addListener(param("oklabMix"), [this](DeviceParam* p) { oklabMix = p->getFloat(0, 0.0f); });
    listeners.addListener(param("oklabGain"), [this](DeviceParam* p) { oklabGain = p->getFloat(0, 0.0f); });
    listeners.addListener(param("oklabCurve"), [this](DeviceParam* p) { oklabCurve = p->getFloat(0, 0.0f); });
}

ColorMixer::~ColorMixer() {
    listeners.removeAll();
}

void ColorMixer::update(const quenlark::foundation::live::TransportState&) {
    // This runs on every update, so a change of the chosen track takes effect on the next frame.
    setSidechain(sidechainInput(), sidechainKeyFromParam(*sidechainParam, postFxTap()));
}

// Exact comparisons: a NaN anywhere counts as a change.
bool ColorMixer::changesPicture(bool hasSidechain) const {
    // Mixing counts only when a sidechain image is present. Example: Oklab with no sidechain, gain
    // 1 and curve 0 gives neither mixing nor shaping, so the source is copied. A dryWet of 0 also
    // copies it, and an unknown colour space always counts as a change.
    bool mixing = false;
    bool shaping = false;
    switch (colourSpace) {
    case 0:
        mixing = hasSidechain && anyNot(rgbMixRatio, 0.0f);
        shaping = anyNot(rgbGain, 1.0f) || anyNot(rgbCurve, 0.0f);
        break;
    case 1:
        mixing = hasSidechain && anyNot(yuvMixRatio, 0.0f);
        shaping = anyNot(yuvGain, 1.0f) || anyNot(yuvCurve, 0.0f);
        break;
    case 2:
        mixing = hasSidechain && oklabMix != 0.0f;
        shaping = oklabGain != 1.0f || oklabCurve != 0.0f;
        break;
    default:
        return true;
    }
    return dryWet != 0.0f && (mixing || shaping);
}

// Unknown colour spaces fall back to the RGB pass.
VideoPluginShaderProcessor& ColorMixer::passForColourSpace() {
    switch (colourSpace) {
    case 1:
        return yuvPass;
    case 2:
        return oklabPass;
    default:
        return rgbPass;
    }
}

void ColorMixer::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                        const std::shared_ptr<Fbo>& target, const SidechainTextures& sidechainImages) {
    static const Symbol useSidechain("uUseSidechain");
    const auto sidechain = getSidechainTexture(sidechainImages, sidechainInput(), nullptr);
    auto& pass = passForColourSpace().getProcessor();
    if (!changesPicture(sidechain != nullptr) || !pass.canDraw()) {
        source->blitTo(target);
        return;
    }
    // The flag follows the parameter alone: it is true for any track id other than -1, even when
    // no image arrived.
    pass.setUniform(useSidechain, sidechainParam->getInt(0, -1) != -1);
    // Without a sidechain image the source is bound in its place, so the sampler always has a
    // texture.
    pass.setTexture(sidechainInput(), (sidechain ? sidechain : source)->getColorTexture());
    pass.setInputTexture(source->getColorTexture());
    pass.draw(target);
}
