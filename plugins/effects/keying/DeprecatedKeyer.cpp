/*
 * Keeps the older keyer's settings as members, filled by parameterChanged, and picks one of four
 * shader passes per frame from the keyer type and colour space. Render writes either the luma or
 * the colour settings to that pass, then draws with the unblurred source as both the matte and the
 * default fill. Names it does not know go to keyer_inputs for sidechain registration, counting
 * negative track ids.
 */
#include "plugins/effects/keying/DeprecatedKeyer.h"

#include "plugins/effects/keying/KeyerInputs.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

DeprecatedKeyer::DeprecatedKeyer(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), lumaPass(pairs::deprecatedKeyer.vertex, pairs::deprecatedKeyer.fragment),
      rgbPass(pairs::deprecatedRgbKeyer.vertex, pairs::deprecatedRgbKeyer.fragment),
      huePass(pairs::deprecatedHueKeyer.vertex, pairs::deprecatedHueKeyer.fragment),
      chromaPass(pairs::deprecatedChromaKeyer.vertex, pairs::deprecatedChromaKeyer.fragment) {}

void DeprecatedKeyer::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol keyerTypeName("keyerType"), colorUsing("colorUsing"),
        lumaThresholdName("lumaThreshold");
    static const Symbol lumaSmoothingName("lumaSmoothing"), lumaInvertName("lumaInvert");
    static const Symbol colorKeyColor("colorKeyColor"), colorSmoothing("colorSmoothing");
    static const Symbol colorTolerance("colorTolerance");
    const auto& p = *parameter;
    if (name == keyerTypeName) {
        // Values other than 0 or 1 are ignored and the previous type stays.
        if (const int type = p.getInt(0, 0); type == 0 || type == 1)
            keyerType = type;
    } else if (name == colorUsing) {
        // Only 0, 1 and 2 are accepted; any other value leaves the space unchanged.
        if (const int space = p.getInt(0, 0); space >= 0 && space <= 2)
            colourSpace = space;
    } else if (name == lumaThresholdName) {
        // Percent to a fraction: 25 becomes 0.25; the smoothing and tolerance settings below are
        // scaled the same way.
        lumaThreshold = p.getFloat(0, 0.0f) / 100.0f;
    } else if (name == lumaSmoothingName) {
        lumaSmoothing = p.getFloat(0, 0.0f) / 100.0f;
    } else if (name == lumaInvertName) {
        lumaInvert = p.getInt(0, 0);
    } else if (name == colorKeyColor) {
        // Three float components, each 0 when absent.
        keyColour = {p.getFloat(0, 0.0f), p.getFloat(1, 0.0f), p.getFloat(2, 0.0f)};
    } else if (name == colorSmoothing) {
        colourSmoothing = p.getFloat(0, 0.0f) / 100.0f;
    } else if (name == colorTolerance) {
        colourTolerance = p.getFloat(0, 0.0f) / 100.0f;
    } else {
        keyer_inputs::registerFromParameter(*this, name, p, true);
    }
}

quenlark::lumatrope::ShaderProcessor& DeprecatedKeyer::passForSettings() {
    if (keyerType == 0)
        return lumaPass.getProcessor();
    // Colour space 1 picks the hue pass, 2 the chroma pass, and 0 the RGB pass.
    return (colourSpace == 1 ? huePass : colourSpace == 2 ? chromaPass : rgbPass).getProcessor();
}

void DeprecatedKeyer::render(const quenlark::foundation::live::TransportState&,
                             const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                             const SidechainTextures& sidechainImages) {
    static const Symbol threshold("threshold"), smoothing("smoothing"), invert("invert");
    static const Symbol keyColor("keyColor"), tolerance("tolerance");
    auto& pass = passForSettings();
    if (!pass.canDraw()) {
        source->blitTo(target);
        return;
    }
    // Only the chosen mode's uniforms are written; the colour passes share the smoothing uniform
    // name with the luma pass.
    if (keyerType == 0) {
        pass.setUniform(threshold, lumaThreshold);
        pass.setUniform(smoothing, lumaSmoothing);
        pass.setUniform(invert, lumaInvert);
    } else {
        pass.setUniform(keyColor, keyColour);
        pass.setUniform(smoothing, colourSmoothing);
        pass.setUniform(tolerance, colourTolerance);
    }
    // The source is passed as the matte too, so no blur applies here.
    keyer_inputs::drawKey(pass, source, source, sidechainImages, target);
}
