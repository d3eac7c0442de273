/*
 * Renders the colour swap device, whose slotCount slots each match a colour and replace it. Each
 * frame, render blurs the source and draws a map from the blurred and unblurred source into an
 * owned buffer. It then blurs that map and fills the target from the source, both maps and any
 * sidechain images. Most settings are bound straight to uniforms. Threshold, softness and
 * sidechain settings go through listeners because they combine several parameters, and update
 * hands the stored sidechain keys to the host each frame.
 */
#include "plugins/effects/colour/ColorSwap.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/OwnedTarget.h"
#include "plugins/effects/common/Sidechain.h"
#include "render/ShaderStagePairs.h"

#include <string>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

constexpr int clampWrap = 3;

// Slot numbers in names start at 1, so slot 0 of "threshold" gives "threshold1".
Symbol slotName(const char* base, std::size_t slot) {
    return Symbol(base + std::to_string(slot + 1));
}

// The value is cubed before scaling, so 0.5 gives 0.015 and 1 gives 0.12.
float blurSize(const DeviceParam* parameter) {
    const float value = parameter->getFloat(0, 0.0f);
    return value * value * value * 0.12f;
}

} // namespace

ColorSwap::ColorSwap(const DevicePointer& pluginDevice)
    : Effect(pluginDevice), createMapPass(pairs::colorSwapMap.vertex, pairs::colorSwapMap.fragment),
      fillMapPass(pairs::colorSwapFill.vertex, pairs::colorSwapFill.fragment),
      mapBlur(pairs::gaussianBlurWithoutAlpha.fragment) {
    // Both blurs use clampWrap with gain 1, and the input blur always runs five passes.
    inputBlur.setWrapMode(clampWrap);
    inputBlur.setWrapGain(1.0f);
    inputBlur.setPasses(5);
    mapBlur.setWrapMode(clampWrap);
    mapBlur.setWrapGain(1.0f);

    auto param = [&](Symbol name) { return pluginDevice->getOrCreateParam(name); };
    for (auto* pass : {&createMapPass, &fillMapPass})
        pass->addParamWithUniform<bool>(param(Symbol("absolute")));
    createMapPass.addParamWithUniform<int>(param(Symbol("colorMatch")));
    fillMapPass.addParamWithUniform<float>(param(Symbol("passThru")));
    for (auto* pass : {&createMapPass, &fillMapPass})
        pass->addParamWithUniform<bool>(param(Symbol("alphaMix")));
    fillMapPass.addParamWithUniform<bool>(param(Symbol("oklab")));
    fillMapPass.addParamWithUniform<float>(param(Symbol("dryWet")));
    listeners.addListener(param(Symbol("inputBlur")),
                          [this](DeviceParam* p) { inputBlur.setSize(blurSize(p)); });
    listeners.addListener(param(Symbol("mapBlur")), [this](DeviceParam* p) { mapBlur.setSize(blurSize(p)); });

    // Per-slot parameters and uniform names are cached once, so the listeners and render do not
    // rebuild symbols.
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        thresholdParams[slot] = param(slotName("threshold", slot));
        softParams[slot] = param(slotName("soft", slot));
        sidechainParams[slot] = param(slotName("sidechain", slot));
        thresholdUniforms[slot] = slotName("uThreshold", slot);
        softnessUniforms[slot] = slotName("uSoftness", slot);
        useSidechainUniforms[slot] = slotName("uUseSidechain", slot);
        useColourUniforms[slot] = slotName("uUseColor", slot);
        sidechainInputs[slot] = slotName("sidechain", slot);
    }

    softMultParam = param(Symbol("softMult"));
    mapEnabledParam = param(Symbol("mapEnabled"));
    // softMult scales every slot's softness, so any change recomputes all of them.
    listeners.addListener(softMultParam, [this](DeviceParam*) {
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            updateSoftness(slot);
    });
    // "mapEnabled" holds one value per slot, read by slot index in updateThreshold, so any change
    // recomputes every threshold.
    listeners.addListener(mapEnabledParam, [this](DeviceParam*) {
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            updateThreshold(slot);
    });

    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        // Each slot's own listeners recompute only that slot.
        listeners.addListener(thresholdParams[slot], [this, slot](DeviceParam*) { updateThreshold(slot); });
        listeners.addListener(softParams[slot], [this, slot](DeviceParam*) { updateSoftness(slot); });
        listeners.addListener(sidechainParams[slot], [this, slot](DeviceParam*) { updateSidechain(slot); });
        createMapPass.addParamWithUniform<glm::vec3>(param(slotName("mapFromColor", slot)));
        createMapPass.addParamWithUniform<bool>(param(slotName("smooth", slot)));
        fillMapPass.addParamWithUniform<float>(param(slotName("invert", slot)));
        fillMapPass.addParamWithUniform<glm::vec4>(param(slotName("mapToColor", slot)));
        fillMapPass.addParamWithUniform<float>(param(slotName("gain", slot)));
        fillMapPass.addParamWithUniform<bool>(param(slotName("smoothMap", slot)));
        fillMapPass.addParamWithUniform<float>(param(slotName("brightMix", slot)));
        fillMapPass.addParamWithUniform<float>(param(slotName("colorMix", slot)));
        fillMapPass.addParamWithUniform<bool>(param(slotName("mute", slot)));
    }
}

ColorSwap::~ColorSwap() {
    listeners.removeAll();
}

// Only a "mapEnabled" value of exactly 1 switches the slot on.
void ColorSwap::updateThreshold(std::size_t slot) {
    const float enabled = mapEnabledParam->getFloat(slot, 0.0f) == 1.0f ? 1.0f : 0.0f;
    // A disabled slot gets threshold 0, so a threshold of 0.4 stays 0.4 only while the slot is
    // enabled.
    thresholds[slot] = thresholdParams[slot]->getFloat(0, 0.0f) * enabled;
    createMapPass.getProcessor().setUniform(thresholdUniforms[slot], thresholds[slot]);
}

void ColorSwap::updateSoftness(std::size_t slot) {
    // Example: soft 0.5 with softMult 2 gives a softness of 1.0.
    softnesses[slot] = softParams[slot]->getFloat(0, 0.0f) * softMultParam->getFloat(0, 0.0f);
    createMapPass.getProcessor().setUniform(softnessUniforms[slot], softnesses[slot]);
}

// A track id of -1 means no replacement at all; any other value a colour, unless a track
// above 0 gives an image.
void ColorSwap::updateSidechain(std::size_t slot) {
    useColour[slot] = sidechainParams[slot]->getInt(0, 0) != -1;
    fillMapPass.getProcessor().setUniform(useColourUniforms[slot], useColour[slot]);
    // The key is only stored here; update passes it on each frame.
    sidechainKeys[slot] = sidechainKeyFromParam(*sidechainParams[slot], postFxTap());
}

void ColorSwap::update(const quenlark::foundation::live::TransportState&) {
    for (std::size_t slot = 0; slot < slotCount; ++slot)
        setSidechain(sidechainInputs[slot], sidechainKeys[slot]);
}

void ColorSwap::render(const quenlark::foundation::live::TransportState&, const std::shared_ptr<Fbo>& source,
                       const std::shared_ptr<Fbo>& target, const SidechainTextures& sidechainImages) {
    static const Symbol blurredTexture("blurredTexture"), blurredMapTexture("blurredMapTexture");
    static const Symbol mapTexture("mapTexture");
    auto& createMap = createMapPass.getProcessor();
    auto& fillMap = fillMapPass.getProcessor();
    if (!createMap.canDraw() || !fillMap.canDraw()) {
        source->blitTo(target);
        return;
    }
    // The map buffer follows the source size and is non-float.
    ensureOwnedTarget(mapBuffer, source->getSize(), false);

    // The steps must run in this order: the map is drawn from the blurred source as well as the
    // source itself, and the fill reads both the map and its blurred copy.
    const auto blurred = inputBlur.process(source);
    createMap.setTexture(blurredTexture, blurred->getColorTexture());
    createMap.setInputTexture(source->getColorTexture());
    createMap.draw(mapBuffer);

    const auto blurredMap = mapBlur.process(mapBuffer);
    fillMap.setTexture(blurredMapTexture, blurredMap->getColorTexture());
    fillMap.setTexture(mapTexture, mapBuffer->getColorTexture());
    fillMap.setInputTexture(source->getColorTexture());
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        const auto image = getSidechainTexture(sidechainImages, sidechainInputs[slot], nullptr);
        // Each slot's flag says whether an image arrived this frame; a slot without one gets no
        // texture set here.
        fillMap.setUniform(useSidechainUniforms[slot], image != nullptr);
        if (image)
            fillMap.setTexture(sidechainInputs[slot], image->getColorTexture());
    }
    fillMap.draw(target);
}
