/*
 * Drives one displacement shader whose channel, amount and offset come as x and y pairs.
 * parameterChanged stores the per-axis values, dividing amounts and offsets by 100, and records
 * the map's sidechain when either of two names changes. render packs each pair into one vector
 * uniform, binds the picture as input and the map as tex1, and draws once into target.
 */
#include "plugins/effects/distortion/DeprecatedDisplacementV2.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

DeprecatedDisplacementV2::DeprecatedDisplacementV2(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      mainPass(pairs::deprecatedDisplacementV2.vertex, pairs::deprecatedDisplacementV2.fragment) {}

void DeprecatedDisplacementV2::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol channelxName("channelx");
    static const Symbol channelyName("channely");
    static const Symbol amountxName("amountx");
    static const Symbol amountyName("amounty");
    static const Symbol offsetxName("offsetx");
    static const Symbol offsetyName("offsety");
    static const Symbol wrapmodeName("wrapmode");
    static const Symbol sidechainsName("sidechains");
    static const Symbol displacementMapName("displacementMap");
    // Percent to fraction for the four float settings: 50 becomes 0.5, so the default offsets of
    // 0.5 match a parameter of 50.
    const float percent = parameter->getFloat(0, 0.0f) / 100.0f;
    if (name == channelxName) {
        channelx = parameter->getInt(0, 0);
    } else if (name == channelyName) {
        channely = parameter->getInt(0, 0);
    } else if (name == amountxName) {
        amountx = percent;
    } else if (name == amountyName) {
        amounty = percent;
    } else if (name == offsetxName) {
        offsetx = percent;
    } else if (name == offsetyName) {
        offsety = percent;
    } else if (name == wrapmodeName) {
        // wrapmode and both channels are read as ints and never go through percent.
        wrapmode = parameter->getInt(0, 0);
    } else if (name == sidechainsName || name == displacementMapName) {
        setSidechain(displacementMapName, sidechainKeyFromParam(*parameter, postFxTap()));
    }
}

void DeprecatedDisplacementV2::render(const quenlark::foundation::live::TransportState&,
                                      const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                                      const SidechainTextures& sidechainImages) {
    static const Symbol mapInput("displacementMap");
    static const Symbol channel("channel");
    static const Symbol amount("amount");
    static const Symbol offset("offset");
    static const Symbol wrapmodeUniform("wrapmode");
    static const Symbol tex1("tex1");
    auto& pass = mainPass.getProcessor();
    // Pass-through copy when the shader cannot draw; the map is not looked up.
    if (!pass.canDraw()) {
        source->blitTo(target);
        return;
    }
    const auto map = getSidechainTexture(sidechainImages, mapInput, source);
    // Each uniform is one vector built from the two axis members, e.g. amountx 0.2 and amounty 0
    // give amount (0.2, 0).
    pass.setUniform(channel, glm::ivec2(channelx, channely));
    pass.setUniform(amount, glm::vec2(amountx, amounty));
    pass.setUniform(offset, glm::vec2(offsetx, offsety));
    pass.setUniform(wrapmodeUniform, wrapmode);
    pass.setInputTexture(source->getColorTexture());
    pass.setTexture(tex1, map->getColorTexture());
    pass.draw(target);
}
