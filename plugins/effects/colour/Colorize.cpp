/*
 * Registers colour, amount, switch and shape parameters as uniforms of one pass and copies the
 * four amount parameters into members through listeners. Render copies the source instead of
 * drawing when the overall amount is zero, when all three per-colour amounts are zero, or when the
 * pass cannot draw.
 */
#include "plugins/effects/colour/Colorize.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

Colorize::Colorize(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), pass(pairs::colorize.vertex, pairs::colorize.fragment) {
    auto param = [&](const char* name) { return pluginDevice->getOrCreateParam(Symbol(name)); };
    for (const char* name : {"color1", "color2", "color3"})
        pass.addParamWithUniform<glm::vec4>(param(name));
    for (const char* name : {"dryWet", "dryWet1", "dryWet2", "dryWet3"})
        pass.addParamWithUniform<float>(param(name));
    pass.addParamWithUniform<bool>(param("useMid"));
    pass.addParamWithUniform<bool>(param("oklab"));
    for (const char* name : {"keepLuma", "midPoint", "midWidth", "smoothness"})
        pass.addParamWithUniform<float>(param(name));
    pass.addParamWithUniform<bool>(param("alphaThru"));
    // Only the amounts are copied into members; every other parameter reaches the shader solely as
    // a uniform.
    const std::pair<const char*, float*> kept[] = {
        {"dryWet", &dryWet}, {"dryWet1", &dryWet1}, {"dryWet2", &dryWet2}, {"dryWet3", &dryWet3}};
    for (const auto& [name, member] : kept)
        listeners.addListener(param(name), [member](DeviceParam* p) { *member = p->getFloat(0, 0.0f); });
}

Colorize::~Colorize() {
    listeners.removeAll();
}

void Colorize::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                      const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    auto& processor = pass.getProcessor();
    // Example: dryWet 0.5 with dryWet1, dryWet2 and dryWet3 all 0 copies the picture; dryWet 0.5
    // with dryWet2 0.1 draws; dryWet 0 copies whatever the per-colour amounts are.
    const bool noAmount = dryWet == 0.0f || (dryWet1 == 0.0f && dryWet2 == 0.0f && dryWet3 == 0.0f);
    if (noAmount || !processor.canDraw()) {
        source->blitTo(target);
        return;
    }
    processor.setInputTexture(source->getColorTexture());
    processor.draw(target);
}
