/*
 * Sets up one displacement pass whose shader settings follow device parameters directly. The
 * constructor binds five parameters to uniforms and keeps a local copy of displacementPolar;
 * update refreshes which tap feeds the map every frame; render optionally blurs the map by the
 * contour parameter before drawing. The listener is removed in the destructor because its callback
 * captures this.
 */
#include "plugins/effects/distortion/Displacement.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// One symbol serves both as the parameter name read in the constructor and in update, and as the
// sidechain slot read in render.
Symbol mapInput() {
    static const Symbol input("displacementMap");
    return input;
}

} // namespace

Displacement::Displacement(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), displacementMapParam(pluginDevice->getOrCreateParam(mapInput())),
      contourParam(pluginDevice->getOrCreateParam("contour"_sym)),
      mainPass(pairs::displacement.vertex, pairs::displacement.fragment) {
    mainPass.addParamWithUniform<int>(pluginDevice->getOrCreateParam("component"_sym));
    mainPass.addParamWithUniform<glm::vec2>(pluginDevice->getOrCreateParam("displacementPolar"_sym));
    mainPass.addParamWithUniform<float>(pluginDevice->getOrCreateParam("shift"_sym));
    mainPass.addParamWithUniform<int>(pluginDevice->getOrCreateParam("wrapMode"_sym));
    mainPass.addParamWithUniform<float>(pluginDevice->getOrCreateParam("wrapGain"_sym));
    listeners.addListener(pluginDevice->getOrCreateParam("displacementPolar"_sym), [this](DeviceParam* p) {
        displacementPolar = {p->getFloat(0, 0.0f), p->getFloat(1, 0.0f)};
    });
}

Displacement::~Displacement() {
    listeners.removeAll();
}

void Displacement::update(const quenlark::foundation::live::TransportState&) {
    setSidechain(mapInput(), sidechainKeyFromParam(*displacementMapParam, postFxTap()));
}

void Displacement::render(const quenlark::foundation::live::TransportState&,
                          const std::shared_ptr<Fbo>& source, const std::shared_ptr<Fbo>& target,
                          const SidechainTextures& sidechainImages) {
    static const Symbol tex1("tex1");
    static const Symbol vuTexDim0("vuTexDim0");
    auto& pass = mainPass.getProcessor();
    // A zero first component of displacementPolar skips the shader and copies the picture, as does
    // a shader that cannot draw.
    if (displacementPolar.x == 0.0f || !pass.canDraw()) {
        source->blitTo(target);
        return;
    }
    auto map = getSidechainTexture(sidechainImages, mapInput(), source);
    const float contour = contourParam->getFloat(0, 0.0f);
    // The blur size grows with the square of contour: 1 gives 0.05 and 2 gives 0.2; zero or less
    // leaves the map unblurred.
    if (contour > 0.0f) {
        contourBlur.setSize(contour * contour * 0.05f);
        map = contourBlur.process(map);
    }
    pass.setTexture(tex1, map->getColorTexture());
    pass.setInputTexture(source->getColorTexture());
    pass.setUniform(vuTexDim0, source->getSize());
    pass.draw(target);
}
