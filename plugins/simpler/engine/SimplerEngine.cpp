/*
 * Turns a sampler's notes into pictures. The constructor builds a texture provider factory for the
 * asset's region and gives one provider each to a slice voice and a one-shot voice; classic
 * voices, up to 128, come from updateVoiceCount. Each frame, update shrinks the region of the
 * shared properties and of every voice to the frames the factory keeps, processNotes routes notes
 * by playback mode, and render blends each drawn voice over the target. The properties object is
 * shared with the owner, which writes the settings read here.
 */
#include "plugins/simpler/engine/SimplerEngine.h"

#include "plugins/simpler/textures/SimplerImageTextureProvider.h"
#include "plugins/simpler/textures/SimplerRamTextureProvider.h"

#include "engine/blend/StretchRect.h"
#include "foundation/util/SaturatingCast.h"
#include "foundation/util/Symbol.h"
#include "render/Renderer.h"

#include <algorithm>
#include <stdexcept>

namespace quenlark::lumatrope {

namespace {

// A voice without an envelope never counts as sounding.
bool isSounding(const SimplerVoice& voice) {
    return voice.getNote() && voice.getEnvelope() && !voice.getEnvelope()->isFinished();
}

} // namespace

// The no-frames check comes first, so a frameless still gets no factory; only the video factory
// takes the region.
std::shared_ptr<SimplerTextureProviderFactory>
createTextureProviderFactory(const std::shared_ptr<SimplerAsset>& asset, std::pair<int, int> region) {
    if (asset->providesNoFrames())
        return nullptr;
    if (asset->isStill())
        return std::make_shared<SimplerImageTextureProviderFactory>(asset);
    return std::make_shared<SimplerRamTextureProviderFactory>(asset, region);
}

SimplerEngine::SimplerEngine(const std::shared_ptr<SimplerAsset>& asset,
                             std::shared_ptr<SimplerEngineProperties> engineProperties)
    : factory(createTextureProviderFactory(
          asset, {engineProperties->timing.regionStart, engineProperties->timing.regionEnd})),
      properties(std::move(engineProperties)) {
    // Every voice needs a provider: an asset without frames cannot be played.
    if (!factory)
        throw std::runtime_error("The media file provides no frames");
    // Each fading voice gets its own provider from the same factory, which the throw above
    // guarantees exists.
    sliceVoice = std::make_shared<SimplerSliceVoice>(factory->createProvider());
    oneShotVoice = std::make_shared<SimplerOneShotVoice>(factory->createProvider());
    // Cutting now makes the voices start with the region the factory already keeps.
    cutRegionToKeptFrames();
}

bool SimplerEngine::update() {
    factory->update();
    return cutRegionToKeptFrames();
}

bool SimplerEngine::cutRegionToKeptFrames() {
    auto& timing = properties->timing;
    // The region only ever shrinks here. Example: if the factory answers 450 for an end of 600,
    // the properties and all voices get 450 and the result is true.
    const int keptEnd = factory->cutRegionEnd(timing.regionEnd);
    if (keptEnd >= timing.regionEnd)
        return false;
    timing.regionEnd = keptEnd;
    for (const auto& voice : classicVoices)
        voice->cutRegion(keptEnd);
    oneShotVoice->cutRegion(keptEnd);
    sliceVoice->cutRegion(keptEnd);
    return true;
}

void SimplerEngine::updateVoiceCount() {
    // A negative request gives 0 voices; 200 gives 128.
    const auto wanted =
        static_cast<std::size_t>(std::clamp<std::int64_t>(properties->voices, 0, maxSimplerVoices));
    if (classicVoices.size() == wanted)
        return;
    // Any change of count drops every classic voice, playing or not, and makes new ones, each with
    // its own provider.
    classicVoices.clear();
    for (std::size_t index = 0; index < wanted; ++index)
        classicVoices.push_back(std::make_shared<SimplerClassicVoice>(factory->createProvider()));
}

void SimplerEngine::updateVoiceEnvelopes() {
    for (const auto& voice : classicVoices)
        voice->setEnvelopeTimes(properties->envelopeTimes);
}

void SimplerEngine::sortClassicVoices() {
    // Voices holding a note come first, oldest note time first. Voices without a note go last, in
    // no fixed order among themselves.
    std::sort(classicVoices.begin(), classicVoices.end(), [](const auto& left, const auto& right) {
        if (!left->getNote() || !right->getNote())
            return left->getNote() != nullptr && right->getNote() == nullptr;
        return left->getNote()->getTime().getTime() < right->getNote()->getTime().getTime();
    });
}

void SimplerEngine::processNotes(const std::vector<std::shared_ptr<Note>>& notes) {
    // The list is sorted once, before the notes, so voices taken within this call do not reorder
    // it.
    sortClassicVoices();
    for (const auto& voice : classicVoices)
        voice->setPendingLoop(properties->loop);
    updateVoiceEnvelopes();
    for (const auto& note : notes) {
        switch (properties->playbackMode) {
        // Mode 2 plays slices, 1 plays one shot and 0 plays classic voices; other values drop the
        // notes. Slice settings are pushed before each note so a change reaches the voice ahead of
        // the event.
        case 2:
            sliceVoice->setSlices(properties->slices);
            sliceVoice->setSlicePlayback(properties->slicePlayback);
            sliceVoice->setTriggerMode(properties->sliceTriggerMode);
            routeToFadingVoice(*sliceVoice, note);
            break;
        case 1:
            oneShotVoice->setTriggerMode(properties->triggerMode);
            routeToFadingVoice(*oneShotVoice, note);
            break;
        case 0:
            routeToClassicVoices(note);
            break;
        default:
            break;
        }
    }
}

void SimplerEngine::routeToFadingVoice(SimplerFadingVoice& voice, const std::shared_ptr<Note>& note) {
    voice.setTiming(properties->timing);
    voice.setFadeTimes(properties->fadeTimes);
    voice.noteEvent(applyVelocityOpacity(note));
}

void SimplerEngine::routeToClassicVoices(const std::shared_ptr<Note>& note) {
    // Velocity 0 means note-off.
    if (note->getVelocity() != 0) {
        const auto playing = applyVelocityOpacity(note);
        // A note-on is dropped only when there are no classic voices.
        if (const auto voice = findClassicVoice(*playing)) {
            voice->setTiming(properties->timing);
            voice->noteEvent(playing);
        }
        return;
    }
    // A note-off ends the first sounding voice, in sorted order, that holds this pitch and has no
    // note-off yet. Other voices with that pitch keep sounding.
    for (const auto& voice : classicVoices) {
        if (isSounding(*voice) && !voice->getNoteOff() && voice->getNote()->getNote() == note->getNote()) {
            voice->noteEvent(note);
            return;
        }
    }
}

std::shared_ptr<Note> SimplerEngine::applyVelocityOpacity(const std::shared_ptr<Note>& note) const {
    if (note->getVelocity() <= 0)
        return note;
    const float amount = properties->opacityByVelocity;
    // Mixes the velocity with full velocity by the share. Share 1 keeps the velocity, 0 gives
    // every note-on full velocity, and 0.5 lands halfway.
    const int velocity = foundation::saturatingInt(static_cast<float>(note->getVelocity()) * amount +
                                                   (1.0f - amount) * static_cast<float>(Note::fullVelocity));
    // A new note is made so the caller's note stays as it came.
    return std::make_shared<Note>(note->getNote(), velocity, note->getTime());
}

std::shared_ptr<SimplerClassicVoice> SimplerEngine::findClassicVoice(const Note& note) const {
    // With retrigger on, a voice holding the same pitch is reused, finished or not, before any
    // free voice.
    if (properties->retrigger) {
        for (const auto& voice : classicVoices) {
            if (voice->getNote() && voice->getNote()->getNote() == note.getNote())
                return voice;
        }
    }
    for (const auto& voice : classicVoices) {
        if (!voice->getNote() || (voice->getEnvelope() && voice->getEnvelope()->isFinished()))
            return voice;
    }
    // When all voices are busy, the last voice of the sorted list is taken: the one whose note was
    // newest at the last sort.
    return classicVoices.empty() ? nullptr : classicVoices.back();
}

std::vector<std::shared_ptr<SimplerVoice>> SimplerEngine::voicesToDraw() const {
    switch (properties->playbackMode) {
    case 1:
        return {oneShotVoice};
    case 2:
        return {sliceVoice};
    case 0: {
        std::vector<std::shared_ptr<SimplerVoice>> sounding;
        // Walking backwards draws the newest sorted note first, so older notes are drawn after it.
        for (auto voice = classicVoices.rbegin(); voice != classicVoices.rend(); ++voice) {
            if (isSounding(**voice))
                sounding.push_back(*voice);
        }
        return sounding;
    }
    default:
        return {};
    }
}

void SimplerEngine::render(const TransportState& transport, const std::shared_ptr<Fbo>& target) {
    for (const auto& voice : voicesToDraw())
        drawVoice(*voice, transport, target);
}

void SimplerEngine::drawVoice(SimplerVoice& voice, const TransportState& transport,
                              const std::shared_ptr<Fbo>& target) {
    const auto output = voice.render(transport, target->getSize());
    if (!output.texture)
        return;
    // The amount is capped at 1, then squared: 0.5 draws at 0.25 opacity.
    const float amount = std::min(output.amount, 1.0f);
    const float opacity = amount * amount;
    // Any rotation takes the shader path, which also applies the stretch mode. Otherwise only the
    // width and height of the stretched rect reach the blend.
    if (properties->quarterTurns != 0) {
        drawRotated(output.texture, opacity, target);
        return;
    }
    const glm::vec4 rect = stretchRect(glm::vec2(output.texture->getSize()), glm::vec2(target->getSize()),
                                       properties->stretchMode);
    auto& blend = properties->blending == SimplerEngineProperties::alphaBlending ? alphaResizeBlend
                                                                                 : addPlusResizeBlend;
    blend.draw(target, output.texture, opacity, glm::vec2(rect.z - rect.x, rect.w - rect.y));
}

void SimplerEngine::drawRotated(const std::shared_ptr<Texture>& texture, float opacity,
                                const std::shared_ptr<Fbo>& target) {
    // The scratch target is remade when it is missing or differs in size or float format. Without
    // a renderer the voice is not drawn this frame.
    if (!scratch || scratch->getSize() != target->getSize() || scratch->isFloat32() != target->isFloat32()) {
        auto* renderer = Renderer::getInstance();
        if (renderer == nullptr)
            return;
        scratch = renderer->createFbo(target->getSize(), target->getColorTexture()->getFormat());
    }
    auto& pass =
        properties->blending == SimplerEngineProperties::alphaBlending ? alphaRotatePass : addPlusRotatePass;
    pass.setUniform("uOriginalDim"_sym, texture->getSize());
    pass.setUniform("vuTexDim0"_sym, target->getSize());
    pass.setUniform("uFlip"_sym, texture->getFormat().flipped);
    pass.setUniform("uAmount"_sym, opacity);
    pass.setUniform("uQuarterTurns"_sym, properties->quarterTurns);
    pass.setUniform("uStretchMode"_sym, int(properties->stretchMode));
    // The pass reads the target's own colour texture as its base, so it draws into the scratch
    // target and the result is blitted back.
    pass.setTexture("baseTex"_sym, target->getColorTexture());
    pass.setTexture("blendTex"_sym, texture);
    pass.draw(scratch);
    scratch->blitTo(target);
}

template <typename Predicate>
void SimplerEngine::stopVoices(Predicate shouldStop) {
    for (const auto& voice : classicVoices) {
        if (shouldStop(*voice))
            voice->stop();
    }
    // The one-shot and slice voices are tested in every playback mode, not only the current one.
    for (SimplerVoice* voice :
         {static_cast<SimplerVoice*>(oneShotVoice.get()), static_cast<SimplerVoice*>(sliceVoice.get())}) {
        if (shouldStop(*voice))
            voice->stop();
    }
}

void SimplerEngine::stopAllVoices() {
    stopVoices([](const SimplerVoice&) { return true; });
}

void SimplerEngine::stopVoicesStartedDuringPlayback() {
    stopVoices([](const SimplerVoice& voice) { return voice.startedDuringPlayback(); });
}

} // namespace quenlark::lumatrope
