/*
 * Sets up the current keyer: shader uniforms come straight from device parameters, while listeners
 * keep copies of the type, colour space, contour and key settings. Render picks a pass from type
 * and colour space, skips drawing when the settings make the key everywhere 1, and otherwise draws
 * with a blurred copy of the source as the matte. parameterChanged only handles the sidechain
 * names, ignoring negative track ids.
 */
#include "plugins/effects/keying/Keyer.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/keying/KeyerInputs.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// These values follow this keyer's keyerType; the older keyer numbers the luma and colour keys the
// other way round.
constexpr int colourKey = 0;
constexpr int lumaKey = 1;

bool isOn(const DeviceParam* parameter) {
    // A value of 0.5 or more counts as on.
    return parameter->getFloat(0, 0.0f) >= 0.5f;
}

} // namespace

Keyer::Keyer(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), lumaPass(pairs::lumaKeyer.vertex, pairs::lumaKeyer.fragment),
      chromaPass(pairs::chromaKeyer.vertex, pairs::chromaKeyer.fragment),
      oklabPass(pairs::oklabKeyer.vertex, pairs::oklabKeyer.fragment),
      yuvPass(pairs::yuvKeyer.vertex, pairs::yuvKeyer.fragment) {
    auto param = [&](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    blur.setWrapMode(2);
    listeners.addListener(param("keyerType"), [this](DeviceParam* p) { keyerType = p->getInt(0, 0); });
    listeners.addListener(param("colorUsing"), [this](DeviceParam* p) { colourSpace = p->getInt(0, 0); });
    listeners.addListener(param("contour"), [this](DeviceParam* p) {
        const float contour = p->getFloat(0, 0.0f);
        // The blur size grows with the square of the contour: contour 2 gives 2 * 2 * 0.5 = 2, and
        // contour 0 gives 0.
        blur.setSize(contour * contour * 0.5f);
    });
    // The three colour passes get the same four parameters, so all three stay current and
    // switching colour space keeps the settings.
    for (auto* pass : {&chromaPass, &oklabPass, &yuvPass}) {
        pass->addParamWithUniform<glm::vec3>(param("colorKeyColor"));
        pass->addParamWithUniform<float>(param("colorSoftness"));
        pass->addParamWithUniform<float>(param("colorTolerance"));
        pass->addParamWithUniform<bool>(param("colorInvert"));
    }
    lumaPass.addParamWithUniform<float>(param("lumaThreshold"));
    lumaPass.addParamWithUniform<float>(param("lumaSoftness"));
    lumaPass.addParamWithUniform<bool>(param("lumaInvert"));
    // These copies feed only isIdentity; the uniforms themselves come from the registrations
    // above.
    listeners.addListener(param("colorSoftness"),
                          [this](DeviceParam* p) { colourSoftness = p->getFloat(0, 0.0f); });
    listeners.addListener(param("colorTolerance"),
                          [this](DeviceParam* p) { colourTolerance = p->getFloat(0, 0.0f); });
    listeners.addListener(param("colorInvert"), [this](DeviceParam* p) { colourInvert = isOn(p); });
    listeners.addListener(param("lumaThreshold"),
                          [this](DeviceParam* p) { lumaThreshold = p->getFloat(0, 0.0f); });
    listeners.addListener(param("lumaSoftness"),
                          [this](DeviceParam* p) { lumaSoftness = p->getFloat(0, 0.0f); });
    listeners.addListener(param("lumaInvert"), [this](DeviceParam* p) { lumaInvert = isOn(p); });
}

Keyer::~Keyer() {
    listeners.removeAll();
}

void Keyer::parameterChanged(const Symbol& name,
                             const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    keyer_inputs::registerFromParameter(*this, name, *parameter, false);
}

// Settings whose key is everywhere 1 show the fill: with no fill that is the picture.
bool Keyer::isIdentity() const {
    // Colour key: with no softness, a tolerance of 0 uninverted or 1 inverted counts as identity,
    // and the values must match exactly.
    if (keyerType == colourKey)
        return colourSoftness == 0.0f &&
               ((!colourInvert && colourTolerance == 0.0f) || (colourInvert && colourTolerance == 1.0f));
    if (keyerType == lumaKey)
        return lumaSoftness == 0.0f &&
               ((!lumaInvert && lumaThreshold == 0.0f) || (lumaInvert && lumaThreshold == 1.0f));
    // Other keyer types never count as identity, so render reaches the null pass check.
    return false;
}

VideoPluginShaderProcessor* Keyer::passForSettings() {
    if (keyerType == lumaKey)
        return &lumaPass;
    if (keyerType != colourKey)
        return nullptr;
    // Colour space 0 picks Cr/Cb and 2 picks Y'UV; 1 and any other value pick Oklab.
    return colourSpace == 0 ? &chromaPass : colourSpace == 2 ? &yuvPass : &oklabPass;
}

void Keyer::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                   const std::shared_ptr<Fbo>& target, const SidechainTextures& sidechainImages) {
    auto* pass = passForSettings();
    // An unknown keyer type has nothing to draw: the picture passes rather than a stale target.
    if (isIdentity() || pass == nullptr || !pass->getProcessor().canDraw()) {
        source->blitTo(target);
        return;
    }
    // The matte is the blurred source, while the fill default stays the unblurred source.
    keyer_inputs::drawKey(pass->getProcessor(), blur.process(source), source, sidechainImages, target);
}
