/*
 * Renders the colour control device with a single shader pass. parameterChanged stores each
 * incoming value in the matching member. render converts the three HSL colours to RGB, writes
 * every uniform and draws the source into the target. It copies the source instead when the shader
 * cannot draw.
 */
#include "plugins/effects/colour/ColorControl.h"

#include "plugins/effects/common/EffectMath.h"
#include "render/ShaderStagePairs.h"

#include <array>

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Converts hue, saturation and lightness with alpha 1 and keeps the first three components.
glm::vec3 hslColourToRgb(glm::vec3 hsl) {
    return glm::vec3(hslToRgb(hsl.x, hsl.y, hsl.z, 1.0f));
}

} // namespace

ColorControl::ColorControl(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::colorControl.vertex, pairs::colorControl.fragment) {}

void ColorControl::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    // The name table is built on each call; each entry points at the member component its value
    // goes to, so "bS" writes the mid colour's saturation.
    const std::array<std::pair<Symbol, float*>, 19> floats{{
        {Symbol("aH"), &lowColour.x},      {Symbol("aS"), &lowColour.y},
        {Symbol("aL"), &lowColour.z},      {Symbol("bH"), &midColour.x},
        {Symbol("bS"), &midColour.y},      {Symbol("bL"), &midColour.z},
        {Symbol("cH"), &highColour.x},     {Symbol("cS"), &highColour.y},
        {Symbol("cL"), &highColour.z},     {Symbol("rMult"), &multipliers.x},
        {Symbol("gMult"), &multipliers.y}, {Symbol("bMult"), &multipliers.z},
        {Symbol("rPow"), &powers.x},       {Symbol("gPow"), &powers.y},
        {Symbol("bPow"), &powers.z},       {Symbol("separation"), &separation},
        {Symbol("keepLuma"), &keepLuma},   {Symbol("midPoint"), &midPoint},
        {Symbol("dryWet"), &dryWet},
    }};
    static const Symbol colorizeA("colorizeA"), colorizeB("colorizeB"), colorizeC("colorizeC");
    static const Symbol linkPow("linkPow"), linkMult("linkMult");
    // The first matching name stores the value and ends the call. Names with no entry fall through
    // to the integer settings below, and unknown names are ignored.
    for (const auto& [floatName, member] : floats) {
        if (name == floatName) {
            *member = parameter->getFloat(0, 0.0f);
            return;
        }
    }
    if (name == colorizeA)
        colorizeLow = parameter->getInt(0, 0);
    else if (name == colorizeB)
        colorizeMid = parameter->getInt(0, 0);
    else if (name == colorizeC)
        colorizeHigh = parameter->getInt(0, 0);
    else if (name == linkPow)
        linkPower = parameter->getInt(0, 0) == 1;
    else if (name == linkMult)
        linkMultiplier = parameter->getInt(0, 0) == 1;
}

void ColorControl::render(const quenlark::foundation::live::TransportState&,
                          const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                          const SidechainTextures&) {
    static const Symbol colorA("colorA"), colorB("colorB"), colorC("colorC");
    static const Symbol colorizeA("colorizeA"), colorizeB("colorizeB"), colorizeC("colorizeC");
    static const Symbol mult("mult"), pw("pw"), keepLumaName("keepLuma"), midPointName("midPoint");
    static const Symbol separationName("separation"), dryWetName("dryWet");
    auto& processor = pass.getProcessor();
    if (!processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    // The colours are converted on every frame from the stored HSL values.
    processor.setUniform(colorA, hslColourToRgb(lowColour));
    processor.setUniform(colorB, hslColourToRgb(midColour));
    processor.setUniform(colorC, hslColourToRgb(highColour));
    processor.setUniform(colorizeA, colorizeLow);
    processor.setUniform(colorizeB, colorizeMid);
    processor.setUniform(colorizeC, colorizeHigh);
    // With a link on, the red value is sent for all three channels, so powers (2, 3, 4) become (2,
    // 2, 2).
    processor.setUniform(mult, linkMultiplier ? glm::vec3(multipliers.x) : multipliers);
    processor.setUniform(pw, linkPower ? glm::vec3(powers.x) : powers);
    processor.setUniform(keepLumaName, keepLuma);
    processor.setUniform(midPointName, midPoint);
    processor.setUniform(separationName, separation);
    processor.setUniform(dryWetName, dryWet);
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
