/*
 * Drives the older Tabula instrument: a static table maps each parameter name to a handler that
 * writes instrument state, and parameterChanged dispatches each change to it. Notes feed a voice
 * bank with two envelopes, 0 for opacity and 1 for note width. Each frame, render drops finished
 * voices and refills the TabulaTable from the remaining ones. It then uploads the table's bytes as
 * a one-row texture and draws the shader pass onto the target, binding a blurred sidechain picture
 * when one is found.
 */
#include "plugins/instruments/tabula/DeprecatedTabula.h"

#include "foundation/live/model/DeviceParam.h"
#include "plugins/effects/common/Sidechain.h"
#include "plugins/instruments/voices/ParameterUnits.h"
#include "render/Renderer.h"
#include "render/ShaderStagePairs.h"

#include <algorithm>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// The sidechain blur size is the blur amount cubed times this, so an amount of 0.5 gives 0.125 x
// 0.05 = 0.00625.
constexpr float blurScale = 0.05f;
// The older instrument's voices weigh more than their envelope values.
constexpr float voiceGain = 1.27f;

// A function-local static builds the Symbol once on first use and shares it between the sidechain
// binding and render.
const Symbol& gradientInput() {
    static const Symbol name("gradientTex");
    return name;
}

float floatOf(DeviceParam& p) {
    return p.getFloat(0, 0.0f);
}

glm::vec3 colourOf(DeviceParam& p) {
    // Channels 0, 1 and 2 become red, green and blue.
    return {p.getFloat(0, 0.0f), p.getFloat(1, 0.0f), p.getFloat(2, 0.0f)};
}

} // namespace

DeprecatedTabula::DeprecatedTabula(const DevicePointer& pluginDevice)
    : Instrument(pluginDevice), pass(pairs::deprecatedTabula.vertex, pairs::deprecatedTabula.fragment) {
    // Envelope 0 drives opacity and envelope 1 note width; they get different curve shapes here,
    // as in Tabula.
    voices.getSettings(0).curveShape = 0;
    voices.getSettings(1).curveShape = 1;
    // Tabula does not set this.
    layout.clampPastEnd = true;
}

const std::vector<std::pair<Symbol, DeprecatedTabula::Handler>>& DeprecatedTabula::handlers() {
    using T = DeprecatedTabula;
    // Built once on the first call and shared by all instances; the lambdas capture nothing, so
    // each converts to the plain Handler pointer. Opacity is capped at 1 from above only, velocity
    // amounts are scaled by percent, and the sidechains entry both switches the sidechain and
    // names its source.
    static const std::vector<std::pair<Symbol, Handler>> table{
        {Symbol("noteWidth"), [](T& t, DeviceParam& p) { t.noteWidth = floatOf(p); }},
        {Symbol("opacity"), [](T& t, DeviceParam& p) { t.layout.opacity = std::min(floatOf(p), 1.0f); }},
        {Symbol("opacityLinkEnvelope"),
         [](T& t, DeviceParam& p) { t.voices.setEnabled(0, p.getInt(0, 0) > 0); }},
        {Symbol("noteWidthLinkEnvelope"),
         [](T& t, DeviceParam& p) { t.voices.setEnabled(1, p.getInt(0, 0) > 0); }},
        {Symbol("useMs"),
         [](T& t, DeviceParam& p) {
             // Only an integer value of exactly 1 selects milliseconds; Tabula instead reads the
             // float and takes 0.5 or more.
             t.useMilliseconds = p.getInt(0, 0) == 1;
             // The bank learns the unit before both envelopes' times are re-applied with it.
             t.voices.setTimeInSeconds(t.useMilliseconds);
             t.updateOpacityTimes();
             t.updateNoteWidthTimes();
         }},
        {Symbol("timeMult"),
         [](T& t, DeviceParam& p) {
             // The multiplier enters both envelopes' times, so both are re-applied.
             t.timeMultiplier = floatOf(p);
             t.updateOpacityTimes();
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacityAttackBeats"),
         [](T& t, DeviceParam& p) {
             // Each time handler stores its value and re-applies only its own envelope's times;
             // the level, curve, trigger and velocity handlers go straight to the bank without
             // re-applying anything.
             t.opacityTimes.attackBeats = floatOf(p);
             t.updateOpacityTimes();
         }},
        {Symbol("noteWidthAttackBeats"),
         [](T& t, DeviceParam& p) {
             t.noteWidthTimes.attackBeats = floatOf(p);
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacityAttackMs"),
         [](T& t, DeviceParam& p) {
             t.opacityTimes.attackMs = floatOf(p);
             t.updateOpacityTimes();
         }},
        {Symbol("noteWidthAttackMs"),
         [](T& t, DeviceParam& p) {
             t.noteWidthTimes.attackMs = floatOf(p);
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacityDecayBeats"),
         [](T& t, DeviceParam& p) {
             t.opacityTimes.decayBeats = floatOf(p);
             t.updateOpacityTimes();
         }},
        {Symbol("noteWidthDecayBeats"),
         [](T& t, DeviceParam& p) {
             t.noteWidthTimes.decayBeats = floatOf(p);
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacityDecayMs"),
         [](T& t, DeviceParam& p) {
             t.opacityTimes.decayMs = floatOf(p);
             t.updateOpacityTimes();
         }},
        {Symbol("noteWidthDecayMs"),
         [](T& t, DeviceParam& p) {
             t.noteWidthTimes.decayMs = floatOf(p);
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacitySustain"), [](T& t, DeviceParam& p) { t.voices.setSustainLevel(0, floatOf(p)); }},
        {Symbol("noteWidthSustain"), [](T& t, DeviceParam& p) { t.voices.setSustainLevel(1, floatOf(p)); }},
        {Symbol("opacityReleaseBeats"),
         [](T& t, DeviceParam& p) {
             t.opacityTimes.releaseBeats = floatOf(p);
             t.updateOpacityTimes();
         }},
        {Symbol("noteWidthReleaseBeats"),
         [](T& t, DeviceParam& p) {
             t.noteWidthTimes.releaseBeats = floatOf(p);
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacityReleaseMs"),
         [](T& t, DeviceParam& p) {
             t.opacityTimes.releaseMs = floatOf(p);
             t.updateOpacityTimes();
         }},
        {Symbol("noteWidthReleaseMs"),
         [](T& t, DeviceParam& p) {
             t.noteWidthTimes.releaseMs = floatOf(p);
             t.updateNoteWidthTimes();
         }},
        {Symbol("opacityInitial"), [](T& t, DeviceParam& p) { t.voices.setInitialLevel(0, floatOf(p)); }},
        {Symbol("noteWidthInitial"), [](T& t, DeviceParam& p) { t.voices.setInitialLevel(1, floatOf(p)); }},
        {Symbol("opacityFinal"), [](T& t, DeviceParam& p) { t.voices.setFinalLevel(0, floatOf(p)); }},
        {Symbol("noteWidthFinal"), [](T& t, DeviceParam& p) { t.voices.setFinalLevel(1, floatOf(p)); }},
        {Symbol("opacityPeak"), [](T& t, DeviceParam& p) { t.voices.setPeakLevel(0, floatOf(p)); }},
        {Symbol("noteWidthPeak"), [](T& t, DeviceParam& p) { t.voices.setPeakLevel(1, floatOf(p)); }},
        {Symbol("opacityAttackSlope"), [](T& t, DeviceParam& p) { t.voices.setAttackCurve(0, floatOf(p)); }},
        {Symbol("noteWidthAttackSlope"),
         [](T& t, DeviceParam& p) { t.voices.setAttackCurve(1, floatOf(p)); }},
        {Symbol("opacityDecaySlope"), [](T& t, DeviceParam& p) { t.voices.setDecayCurve(0, floatOf(p)); }},
        {Symbol("noteWidthDecaySlope"), [](T& t, DeviceParam& p) { t.voices.setDecayCurve(1, floatOf(p)); }},
        {Symbol("opacityReleaseSlope"),
         [](T& t, DeviceParam& p) { t.voices.setReleaseCurve(0, floatOf(p)); }},
        {Symbol("noteWidthReleaseSlope"),
         [](T& t, DeviceParam& p) { t.voices.setReleaseCurve(1, floatOf(p)); }},
        {Symbol("opacityLoopMode"), [](T& t, DeviceParam& p) { t.voices.setTriggerMode(0, p.getInt(0, 0)); }},
        {Symbol("noteWidthLoopMode"),
         [](T& t, DeviceParam& p) { t.voices.setTriggerMode(1, p.getInt(0, 0)); }},
        {Symbol("opacity<vel"),
         [](T& t, DeviceParam& p) { t.voices.setVelocityAmount(0, floatOf(p) * percent); }},
        {Symbol("noteWidth<vel"),
         [](T& t, DeviceParam& p) { t.voices.setVelocityAmount(1, floatOf(p) * percent); }},
        {Symbol("pitchBend"), [](T& t, DeviceParam& p) { t.layout.pitchBend = p.getInt(0, 0); }},
        {Symbol("pbRange"), [](T& t, DeviceParam& p) { t.layout.pitchBendRange = floatOf(p); }},
        {Symbol("feather"), [](T& t, DeviceParam& p) { t.layout.softness = floatOf(p); }},
        {Symbol("brightnessStart"), [](T& t, DeviceParam& p) { t.layout.brightnessStart = floatOf(p); }},
        {Symbol("brightnessEnd"), [](T& t, DeviceParam& p) { t.layout.brightnessEnd = floatOf(p); }},
        {Symbol("noteStart"), [](T& t, DeviceParam& p) { t.layout.noteStart = p.getInt(0, 0); }},
        {Symbol("noteEnd"), [](T& t, DeviceParam& p) { t.layout.noteEnd = p.getInt(0, 0); }},
        {Symbol("noteWrap"), [](T& t, DeviceParam& p) { t.layout.noteWrap = p.getInt(0, 0); }},
        {Symbol("outputColorStart"), [](T& t, DeviceParam& p) { t.layout.colourStart = colourOf(p); }},
        {Symbol("outputColorEnd"), [](T& t, DeviceParam& p) { t.layout.colourEnd = colourOf(p); }},
        {Symbol("sidechainBlur"), [](T& t, DeviceParam& p) { t.sidechainBlurAmount = floatOf(p); }},
        {Symbol("sidechainBrightness"), [](T& t, DeviceParam& p) { t.sidechainBrightness = floatOf(p); }},
        {Symbol("sidechainSaturation"), [](T& t, DeviceParam& p) { t.sidechainSaturation = floatOf(p); }},
        {Symbol("brightnessMix"), [](T& t, DeviceParam& p) { t.brightnessMix = floatOf(p); }},
        {Symbol("colorMix"), [](T& t, DeviceParam& p) { t.colourMix = floatOf(p); }},
        {Symbol("sidechains"), [](T& t, DeviceParam& p) { t.setSidechainParameter(p); }},
    };
    return table;
}

void DeprecatedTabula::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    if (!parameter)
        return;
    // Linear search over the table: the first matching name wins, and a name with no entry changes
    // nothing.
    for (const auto& [handlerName, handler] : handlers()) {
        if (handlerName == name) {
            handler(*this, *parameter);
            return;
        }
    }
}

// A track id of 0 names no track, as -1 does: the table is shown as it is.
void DeprecatedTabula::setSidechainParameter(const DeviceParam& parameter) {
    // When the switch is off, no new source is bound, and useSidechain turns off render's black
    // fallback.
    useSidechain = parameter.getInt(0, 0) > 0;
    if (useSidechain)
        setSidechain(gradientInput(), sidechainKeyFromParam(parameter, postFxTap()));
}

void DeprecatedTabula::updateOpacityTimes() {
    // Both update methods apply the stored times through TabulaEnvelopeTimes with the current unit
    // and multiplier.
    opacityTimes.applyTo(voices, 0, useMilliseconds, timeMultiplier);
}

void DeprecatedTabula::updateNoteWidthTimes() {
    noteWidthTimes.applyTo(voices, 1, useMilliseconds, timeMultiplier);
}

void DeprecatedTabula::processNotes(const TransportState&, const NoteList& notes) {
    voices.processNotes(notes);
}

void DeprecatedTabula::transportStarted(const TransportState&) {
    voices.dropPlayedVoices();
}

void DeprecatedTabula::transportJumped(const TransportState& state) {
    // A jump while stopped empties the bank; a jump during playback keeps every voice.
    if (!state.isPlaying())
        voices.clear();
}

void DeprecatedTabula::fillTable() {
    // Sums are cleared first and the bytes rebuilt last, so the bytes reflect exactly this frame's
    // voices.
    table.clearSums();
    for (int note = 0; note < VoiceBank::noteCount; ++note) {
        for (const auto& voice : voices.getVoices(note)) {
            // Weights are the plain envelope value times voiceGain, not squared as in Tabula: an
            // envelope at 0.5 gives 0.635.
            const auto weight = static_cast<float>(voice->getEnvelope(0).getValue()) * voiceGain;
            // Size also scales by noteWidth: an envelope at 0.5 with a noteWidth of 2 gives 1.27.
            const auto size = static_cast<float>(voice->getEnvelope(1).getValue()) * voiceGain * noteWidth;
            table.addVoiceToLookupTable(layout, note, weight, size);
        }
    }
    table.updateBytes();
}

void DeprecatedTabula::render(const TransportState& transport, const std::shared_ptr<Fbo>& target,
                              const SidechainTextures& sidechainImages) {
    static const Symbol noteTexName("noteTex");
    // Uniform and texture names are built once as function-local statics.
    static const Symbol widthName("uLookupTableWidth"), useSidechainName("uUseSidechain");
    static const Symbol brightnessName("uSidechainBrightness"), saturationName("uSidechainSaturation");
    static const Symbol lumMixName("uLumMix"), colourMixName("uColorMix");
    // Finished voices are removed and the table refilled before the early return, so getTable
    // stays current even when nothing is drawn.
    voices.removeFinishedVoices(transport);
    fillTable();
    auto* renderer = quenlark::lumatrope::Renderer::getInstance();
    if (!target || renderer == nullptr)
        return;
    auto& processor = pass.getProcessor();
    // Set every frame from the cubed amount, so the blur follows the parameter without its own
    // handler.
    sidechainBlur.setSize(sidechainBlurAmount * sidechainBlurAmount * sidechainBlurAmount * blurScale);
    // With the sidechain on, a missing picture falls back to the black texture; with it off the
    // fallback is null, and if no picture comes the gradient texture is not set this frame.
    if (const auto picture =
            getSidechainTexture(sidechainImages, gradientInput(), useSidechain ? getBlackTexture() : nullptr))
        processor.setTexture(gradientInput(), sidechainBlur.process(picture)->getColorTexture());
    quenlark::lumatrope::TextureFormat format;
    format.linearFilter = 1;
    // A new texture is made each frame from the table bytes: one row of TabulaTable::width texels
    // with linear filtering.
    processor.setTexture(noteTexName,
                         renderer->createTexture(table.byteData(), {TabulaTable::width, 1}, 0, format));
    processor.setUniform(widthName, TabulaTable::width);
    processor.setUniform(useSidechainName, useSidechain);
    processor.setUniform(brightnessName, sidechainBrightness);
    processor.setUniform(saturationName, sidechainSaturation);
    processor.setUniform(lumMixName, brightnessMix);
    processor.setUniform(colourMixName, colourMix);
    // Draws even when no voice is sounding, unlike Tabula.
    processor.draw(target);
}
