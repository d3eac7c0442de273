/*
 * Shares the sidechain handling of both keyers: naming the background and fill inputs, registering
 * tracks from device parameters and binding the three textures before a key draw. Both keyers call
 * registerFromParameter from parameterChanged and drawKey from render.
 */
#include "plugins/effects/keying/KeyerInputs.h"

#include "engine/plugins/VideoPlugin.h"
#include "plugins/effects/common/Sidechain.h"

#include <cstdint>

using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;
using quenlark::lumatrope::Fbo;

namespace keyer_inputs {

Symbol background() {
    // Built once on first call and reused.
    static const Symbol input("background");
    return input;
}

Symbol fill() {
    static const Symbol input("fill");
    return input;
}

bool registerFromParameter(quenlark::foundation::Plugin& plugin, const Symbol& name,
                           const quenlark::foundation::live::DeviceParam& parameter, bool negativeIdsCount) {
    static const Symbol sidechains("sidechains"), fillSidechain("fillSidechain"),
        backSidechain("backSidechain");
    if (name == sidechains) {
        const Symbol inputs[] = {background(), fill()};
        for (std::size_t index = 0; index < 2; ++index) {
            const int trackId = parameter.getInt(index, 0);
            // Index 0 is the background and 1 the fill; an id of 0 never calls setSidechain, so an
            // earlier registration for that input stays.
            if (trackId > 0 || (negativeIdsCount && trackId != 0))
                plugin.setSidechain(inputs[index],
                                    TrackOutputKey(static_cast<std::uint64_t>(trackId), postFxTap()));
        }
        // Returns true even when neither id was registered.
        return true;
    }
    if (name == fillSidechain) {
        plugin.setSidechain(fill(), sidechainKeyFromParam(parameter, postFxTap()));
        return true;
    }
    if (name == backSidechain) {
        plugin.setSidechain(background(), sidechainKeyFromParam(parameter, postFxTap()));
        return true;
    }
    return false;
}

void drawKey(quenlark::lumatrope::ShaderProcessor& pass, const std::shared_ptr<Fbo>& matte,
             const std::shared_ptr<Fbo>& source, const SidechainTextures& sidechains,
             const std::shared_ptr<Fbo>& target) {
    static const Symbol tex1("tex1"), tex2("tex2");
    // The input texture is the matte, which callers pass as either the source itself or a blurred
    // copy of it.
    pass.setInputTexture(matte->getColorTexture());
    pass.setTexture(
        tex1,
        getSidechainTexture(sidechains, background(), VideoPlugin::getBlackTexture())->getColorTexture());
    pass.setTexture(tex2, getSidechainTexture(sidechains, fill(), source)->getColorTexture());
    pass.draw(target);
}

} // namespace keyer_inputs
