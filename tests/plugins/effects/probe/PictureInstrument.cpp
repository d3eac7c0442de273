/*
 * Supplies the probe's picture instrument. A factory registered under probePicture, version 1,
 * builds PictureInstruments that all share one list of uploaded textures. Each instance's
 * "picture" parameter picks an index into that list, and each render stretches the chosen texture
 * over the whole target with a replace blend.
 */
#include "tests/plugins/effects/probe/PictureInstrument.h"

#include "foundation/live/model/DeviceParam.h"
#include "tests/plugins/effects/probe/ProbeImages.h"

#include <algorithm>

using quenlark::foundation::Symbol;
using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::Texture;

namespace effect_probe {

using Textures = std::vector<std::shared_ptr<Texture>>;

PictureInstrument::PictureInstrument(const DevicePointer& pluginDevice,
                                     std::shared_ptr<const Textures> pictures)
    : Instrument(pluginDevice), textures(std::move(pictures)) {}

void PictureInstrument::parameterChanged(
    const Symbol& name, const std::shared_ptr<quenlark::foundation::live::DeviceParam>& parameter) {
    // Other parameter names are ignored, and negative values are floored at 0, so -3 selects the
    // first picture.
    if (name == Symbol("picture"))
        index = static_cast<std::size_t>(std::max(0, parameter->getInt(0, 0)));
}

void PictureInstrument::render(const quenlark::foundation::live::TransportState&,
                               const std::shared_ptr<Fbo>& target, const SidechainTextures&) {
    // An index past the list, such as 5 with three pictures or any index with none, leaves the
    // target untouched instead of reading out of range.
    if (index >= textures->size())
        return;
    // The rectangle runs from the origin to the target's width and height, so the picture is
    // stretched over the whole frame whatever its own size.
    const glm::vec4 whole(0.0f, 0.0f, static_cast<float>(target->getWidth()),
                          static_cast<float>(target->getHeight()));
    replace.draw(target, (*textures)[index], 1.0f, whole);
}

void registerPictureInstrument(quenlark::foundation::PluginManager& manager,
                               const std::vector<juce::Image>& pictures) {
    // The textures are uploaded once here and shared, through the captured pointer, by every
    // instrument the factory later builds.
    auto textures = std::make_shared<Textures>();
    for (const auto& picture : pictures)
        textures->push_back(straightAlphaTexture(picture));
    manager.registerFactory(quenlark::foundation::PluginIdentifier(Symbol("probePicture"), 1),
                            [textures](const quenlark::foundation::PluginManager::DevicePointer& device) {
                                return std::make_shared<PictureInstrument>(device, textures);
                            });
}

} // namespace effect_probe
