/*
 * Holds the settings of one shader pass that displaces the picture by a sidechain map.
 * parameterChanged converts and stores each incoming value and, for the sidechains parameter,
 * records which tap feeds the displacementMap slot. render then writes every stored value as a
 * uniform, binds the picture and the map, and draws once into target. The sidechain recorded here
 * is what render later reads back by the same symbol.
 */
#include "plugins/effects/distortion/DeprecatedDisplacement.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

DeprecatedDisplacement::DeprecatedDisplacement(const DevicePointer& pluginDevice)
    : Effect(pluginDevice),
      mainPass(pairs::deprecatedDisplacement.vertex, pairs::deprecatedDisplacement.fragment) {}

void DeprecatedDisplacement::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    static const Symbol channelName("channel");
    static const Symbol amountName("amount");
    static const Symbol angleName("angle");
    static const Symbol offsetName("offset");
    static const Symbol wrapmodeName("wrapmode");
    static const Symbol sidechainsName("sidechains");
    static const Symbol mapInput("displacementMap");
    // Read once for every name; channel ignores it and reads an int instead.
    const float value = parameter->getFloat(0, 0.0f);
    if (name == channelName) {
        channel = parameter->getInt(0, 0);
    } else if (name == amountName) {
        amount = value;
    } else if (name == angleName) {
        // Divided by 57.295776, so 90 arrives as about 1.5708.
        angle = value / 57.295776f;
    } else if (name == offsetName) {
        offset = value;
    } else if (name == wrapmodeName) {
        wrapmode = value;
    } else if (name == sidechainsName) {
        // Only this name changes the map's source; the key comes from the parameter, with
        // postFxTap() as the tap.
        setSidechain(mapInput, sidechainKeyFromParam(*parameter, postFxTap()));
    }
}

void DeprecatedDisplacement::render(const quenlark::foundation::live::TransportState&,
                                    const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                                    const SidechainTextures& sidechainImages) {
    static const Symbol mapInput("displacementMap");
    static const Symbol channelUniform("channel");
    static const Symbol amountUniform("amount");
    static const Symbol offsetUniform("offset");
    static const Symbol angleUniform("angle");
    static const Symbol wrapmodeUniform("wrapmode");
    static const Symbol texdim("texdim");
    static const Symbol tex1("tex1");
    auto& pass = mainPass.getProcessor();
    // With no drawable shader the picture is copied through, and neither the map nor any uniform
    // is touched.
    if (!pass.canDraw()) {
        source->blitTo(target);
        return;
    }
    // Looked up by the same symbol that parameterChanged registered, with source passed in as
    // well.
    const auto map = getSidechainTexture(sidechainImages, mapInput, source);
    pass.setUniform(channelUniform, channel);
    pass.setUniform(amountUniform, amount);
    pass.setUniform(offsetUniform, offset);
    pass.setUniform(angleUniform, angle);
    pass.setUniform(wrapmodeUniform, wrapmode);
    pass.setUniform(texdim, source->getSize());
    pass.setInputTexture(source->getColorTexture());
    pass.setTexture(tex1, map->getColorTexture());
    pass.draw(target);
}
