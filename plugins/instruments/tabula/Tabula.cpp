/*
 * Drives the newer Tabula instrument: every parameter gets a listener callback at construction,
 * with the envelope parameters bound in pairs for the opacity (0) and note width (1) envelopes.
 * Each frame, update re-reads the sidechain track parameter. render drops finished voices, refills
 * the TabulaTable with squared opacities, and skips drawing when no voice remains. Otherwise it
 * uploads the table as a one-row texture, binds the blurred sidechain picture if enabled, and
 * draws the shader pass.
 */
#include "plugins/instruments/tabula/Tabula.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/effects/common/Sidechain.h"
#include "plugins/instruments/voices/ParameterUnits.h"
#include "render/Renderer.h"
#include "render/ShaderStagePairs.h"

#include <array>
#include <string>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;
namespace pairs = quenlark::lumatrope::shaderStagePairs;

namespace {

// Blur size is contour cubed times this: a contour of 0.4 gives 0.064 x 0.05 = 0.0032.
constexpr float contourScale = 0.05f;

// Used both as the parameter name read in the constructor and as the sidechain input key.
const Symbol& sidechainInput() {
    static const Symbol name("sidechain");
    return name;
}

glm::vec3 colourOf(DeviceParam* parameter) {
    return {parameter->getFloat(0, 0.0f), parameter->getFloat(1, 0.0f), parameter->getFloat(2, 0.0f)};
}

} // namespace

Tabula::Tabula(const DevicePointer& pluginDevice)
    : Instrument(pluginDevice), pass(pairs::tabula.vertex, pairs::tabula.fragment) {
    voices.getSettings(0).curveShape = 0;
    voices.getSettings(1).curveShape = 1;
    bindParameters(*pluginDevice);
    // The sidechain parameter is held directly rather than given a listener, and update reads it
    // every frame.
    sidechainParam = pluginDevice->getOrCreateParam(sidechainInput());
}

Tabula::~Tabula() {
    // Every callback captures this, so all are detached before the members they write are
    // destroyed.
    listeners.removeAll();
}

void Tabula::bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel) {
    auto listen = [&](const std::string& name, ParamListeners::Callback callback) {
        listeners.addListener(deviceModel.getOrCreateParam(Symbol(name)), std::move(callback));
    };
    listen("noteWidth", [this](DeviceParam* p) { noteWidth = p->getFloat(0, 0.0f); });
    listen("opacity", [this](DeviceParam* p) { layout.opacity = p->getFloat(0, 0.0f); });
    listen("opacityLinkEnvelope", [this](DeviceParam* p) { voices.setEnabled(0, p->getInt(0, 0) > 0); });
    listen("noteWidthLinkEnvelope", [this](DeviceParam* p) { voices.setEnabled(1, p->getInt(0, 0) > 0); });
    listen("useMs", [this](DeviceParam* p) {
        // The unit switch counts as on from 0.5, and the bank learns it before both envelopes'
        // times are re-applied.
        useMilliseconds = p->getFloat(0, 0.0f) >= 0.5f;
        voices.setTimeInSeconds(useMilliseconds);
        updateOpacityTimes();
        updateNoteWidthTimes();
    });
    listen("timeMult", [this](DeviceParam* p) {
        timeMultiplier = p->getFloat(0, 0.0f);
        updateOpacityTimes();
        updateNoteWidthTimes();
    });
    // Parameters named by an envelope prefix and a suffix are bound here in pairs.
    bindEnvelopeLevels(deviceModel);
    listen("pitchBend", [this](DeviceParam* p) { layout.pitchBend = p->getInt(0, 0); });
    listen("pbRange", [this](DeviceParam* p) { layout.pitchBendRange = p->getFloat(0, 0.0f); });
    listen("softness", [this](DeviceParam* p) { layout.softness = p->getFloat(0, 0.0f); });
    listen("brightnessStart", [this](DeviceParam* p) { layout.brightnessStart = p->getFloat(0, 0.0f); });
    listen("brightnessEnd", [this](DeviceParam* p) { layout.brightnessEnd = p->getFloat(0, 0.0f); });
    listen("noteStart", [this](DeviceParam* p) { layout.noteStart = p->getInt(0, 0); });
    listen("noteEnd", [this](DeviceParam* p) { layout.noteEnd = p->getInt(0, 0); });
    listen("noteWrap", [this](DeviceParam* p) { layout.noteWrap = p->getInt(0, 0); });
    listen("outputColorStart", [this](DeviceParam* p) { layout.colourStart = colourOf(p); });
    listen("outputColorEnd", [this](DeviceParam* p) { layout.colourEnd = colourOf(p); });
    listen("contour", [this](DeviceParam* p) { contour = p->getFloat(0, 0.0f); });
    listen("sidechainBrightness", [this](DeviceParam* p) { sidechainBrightness = p->getFloat(0, 0.0f); });
    listen("sidechainSaturation", [this](DeviceParam* p) { sidechainSaturation = p->getFloat(0, 0.0f); });
    listen("brightnessMix", [this](DeviceParam* p) { brightnessMix = p->getFloat(0, 0.0f); });
    listen("colorMix", [this](DeviceParam* p) { colourMix = p->getFloat(0, 0.0f); });
}

// The per-envelope parameters, the opacity one and the note width one of each in turn.
void Tabula::bindEnvelopeLevels(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel) {
    const std::array<const char*, 2> prefixes{"opacity", "noteWidth"};
    const std::array<TabulaEnvelopeTimes*, 2> times{&opacityTimes, &noteWidthTimes};
    auto reapply = [this](int envelope) { envelope == 0 ? updateOpacityTimes() : updateNoteWidthTimes(); };
    // Binds one parameter per envelope, named prefix + suffix: "opacity" + "AttackBeats" gives
    // opacityAttackBeats and "noteWidth" + "<vel" gives noteWidth<vel; make(envelope) builds that
    // envelope's callback.
    auto each = [&](const char* suffix, auto&& make) {
        for (int envelope = 0; envelope < 2; ++envelope)
            listeners.addListener(
                deviceModel.getOrCreateParam(Symbol(std::string(prefixes[envelope]) + suffix)),
                make(envelope));
    };
    // The outer lambdas capture by reference but run only inside each during this call; the
    // callbacks they return hold copies of this, reapply, the envelope, the times pointer and the
    // field, so no reference outlives this function.
    auto storeTime = [&](float TabulaEnvelopeTimes::*field) {
        return [&, field](int envelope) {
            return [this, reapply, envelope, time = times[envelope], field](DeviceParam* p) {
                // Stores into the beats or milliseconds field of that envelope's times, then
                // re-applies them.
                time->*field = p->getFloat(0, 0.0f);
                reapply(envelope);
            };
        };
    };
    auto level = [&](void (VoiceBank::*setter)(int, float)) {
        return [&, setter](int envelope) {
            // Level, curve and slope setters also re-apply the envelope's times afterwards, unlike
            // in the older instrument.
            return [this, reapply, envelope, setter](DeviceParam* p) {
                (voices.*setter)(envelope, p->getFloat(0, 0.0f));
                reapply(envelope);
            };
        };
    };
    each("AttackBeats", storeTime(&TabulaEnvelopeTimes::attackBeats));
    each("AttackMs", storeTime(&TabulaEnvelopeTimes::attackMs));
    each("DecayBeats", storeTime(&TabulaEnvelopeTimes::decayBeats));
    each("DecayMs", storeTime(&TabulaEnvelopeTimes::decayMs));
    each("Sustain", level(&VoiceBank::setSustainLevel));
    each("ReleaseBeats", storeTime(&TabulaEnvelopeTimes::releaseBeats));
    each("ReleaseMs", storeTime(&TabulaEnvelopeTimes::releaseMs));
    each("Initial", level(&VoiceBank::setInitialLevel));
    each("Final", level(&VoiceBank::setFinalLevel));
    each("Peak", level(&VoiceBank::setPeakLevel));
    each("AttackSlope", level(&VoiceBank::setAttackCurve));
    each("DecaySlope", level(&VoiceBank::setDecayCurve));
    each("ReleaseSlope", level(&VoiceBank::setReleaseCurve));
    // Trigger mode and velocity amount do not re-apply times; velocity is scaled by percent.
    each("LoopMode", [this](int envelope) {
        return [this, envelope](DeviceParam* p) { voices.setTriggerMode(envelope, p->getInt(0, 0)); };
    });
    each("<vel", [this](int envelope) {
        return [this, envelope](DeviceParam* p) {
            voices.setVelocityAmount(envelope, p->getFloat(0, 0.0f) * percent);
        };
    });
}

void Tabula::updateOpacityTimes() {
    opacityTimes.applyTo(voices, 0, useMilliseconds, timeMultiplier);
}

void Tabula::updateNoteWidthTimes() {
    noteWidthTimes.applyTo(voices, 1, useMilliseconds, timeMultiplier);
}

// A track id of 0 names no track, as -1 does: the table is shown as it is.
void Tabula::update(const TransportState&) {
    // Read every frame rather than on change, so the sidechain binding is refreshed on each update
    // while the track id is positive.
    const int trackId = sidechainParam->getInt(0, 0);
    useSidechain = trackId > 0;
    // When off, nothing is unbound; render simply skips the sidechain texture.
    if (useSidechain)
        setSidechain(sidechainInput(), sidechainKeyFromParam(*sidechainParam, postFxTap()));
}

void Tabula::processNotes(const TransportState&, const NoteList& notes) {
    voices.processNotes(notes);
}

void Tabula::transportStarted(const TransportState&) {
    voices.dropPlayedVoices();
}

void Tabula::transportJumped(const TransportState& state) {
    // A jump while stopped empties the bank; during playback the voices keep sounding.
    if (!state.isPlaying())
        voices.clear();
}

bool Tabula::fillTable() {
    bool anyVoice = false;
    // Sums are cleared first and the bytes rebuilt last, so they reflect only this frame's voices.
    table.clearSums();
    for (int note = 0; note < VoiceBank::noteCount; ++note) {
        for (const auto& voice : voices.getVoices(note)) {
            anyVoice = true;
            const auto opacity = static_cast<float>(voice->getEnvelope(0).getValue());
            const auto size = static_cast<float>(voice->getEnvelope(1).getValue()) * noteWidth;
            // Opacity enters squared (0.8 gives 0.64), and size scales by noteWidth (an envelope
            // at 0.5 with a noteWidth of 2 gives 1).
            table.addVoiceToLookupTable(layout, note, opacity * opacity, size);
        }
    }
    table.updateBytes();
    // True when at least one voice was added; render uses it to skip drawing.
    return anyVoice;
}

void Tabula::render(const TransportState& transport, const std::shared_ptr<Fbo>& target,
                    const SidechainTextures& sidechainImages) {
    static const Symbol noteTexName("noteTex"), sidechainName("sidechain");
    static const Symbol widthName("uLookupTableWidth"), useSidechainName("uUseSidechain");
    static const Symbol brightnessName("uSidechainBrightness"), saturationName("uSidechainSaturation");
    static const Symbol brightnessMixName("uBrightnessMix"), colourMixName("uColorMix");
    voices.removeFinishedVoices(transport);
    // With no voice the table is still refilled, but this method leaves the target untouched.
    if (!fillTable() || !target)
        return;
    auto& processor = pass.getProcessor();
    // Set every frame from contour, whether or not the sidechain is on.
    sidechainBlur.setSize(contour * contour * contour * contourScale);
    if (useSidechain) {
        // A missing picture falls back to the black texture; only a non-null result is blurred and
        // bound.
        const auto picture = getSidechainTexture(sidechainImages, sidechainInput(), getBlackTexture());
        if (picture)
            processor.setTexture(sidechainName, sidechainBlur.process(picture)->getColorTexture());
    }
    auto* renderer = quenlark::lumatrope::Renderer::getInstance();
    if (renderer == nullptr)
        return;
    quenlark::lumatrope::TextureFormat format;
    format.linearFilter = 1;
    processor.setTexture(noteTexName,
                         renderer->createTexture(table.byteData(), {TabulaTable::width, 1}, 0, format));
    processor.setUniform(widthName, TabulaTable::width);
    processor.setUniform(useSidechainName, useSidechain);
    processor.setUniform(brightnessName, sidechainBrightness);
    processor.setUniform(saturationName, sidechainSaturation);
    processor.setUniform(brightnessMixName, brightnessMix);
    processor.setUniform(colourMixName, colourMix);
    processor.draw(target);
}
