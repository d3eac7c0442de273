/*
 * Draws one white rectangle per sounding voice into a grid of cells, using envelope 0 for opacity
 * and envelope 1 for size. The cell comes from the note number. Device parameters reach the fields
 * through listener callbacks bound once in the constructor. Time parameters are kept in both beat
 * and millisecond form and are re-applied to the voice bank whenever either form or the unit
 * switch changes. Each render drops finished voices first, then draws every remaining voice of
 * every note.
 */
#include "plugins/instruments/squares/Squares.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "plugins/instruments/voices/ParameterUnits.h"

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;

namespace {

bool isOn(DeviceParam* parameter) {
    // A switch counts as on from 0.5 up, so 0.49 reads as off and 0.5 as on.
    return parameter->getFloat(0, 0.0f) >= 0.5f;
}

} // namespace

Squares::Squares(const DevicePointer& pluginDevice) : Instrument(pluginDevice) {
    for (int index = 0; index < 2; ++index) {
        auto& settings = voices.getSettings(index);
        settings.sustainLevel = 1.0f;
        settings.attackCurve = 0.5f;
        settings.decayCurve = 0.5f;
        settings.releaseCurve = 0.5f;
        // Both envelopes get sustain 1 and mid curves, but only the one at
        // TabulaVoice::opacityEnvelope starts enabled; the enable parameters can change that
        // later.
        settings.enabled = index == TabulaVoice::opacityEnvelope;
    }
    bindParameters(*pluginDevice, pluginDevice->getVersion());
}

Squares::~Squares() {
    listeners.removeAll();
}

void Squares::bindParameters(quenlark::foundation::live::AbletonDeviceRepresentation& deviceModel,
                             int version) {
    auto listen = [&](const char* name, ParamListeners::Callback callback) {
        listeners.addListener(deviceModel.getOrCreateParam(Symbol(name)), std::move(callback));
    };
    auto storeTime = [this](float& field, void (Squares::*apply)()) {
        // Stores the new value in its beat or millisecond field, then re-applies the whole
        // envelope, so the unused unit's value stays ready for a later unit switch.
        return [this, &field, apply](DeviceParam* p) {
            field = p->getFloat(0, 0.0f);
            (this->*apply)();
        };
    };
    listen("opacityEnvelopeEnabled", [this](DeviceParam* p) { voices.setEnabled(0, isOn(p)); });
    listen("sizeEnvelopeEnabled", [this](DeviceParam* p) { voices.setEnabled(1, isOn(p)); });
    // Device versions from 4 expose the unit switch inverted, as useBeats; older versions expose
    // it as useMs and read it as is.
    if (version >= 4)
        listen("useBeats", [this](DeviceParam* p) { setUseMilliseconds(!isOn(p)); });
    else
        listen("useMs", [this](DeviceParam* p) { setUseMilliseconds(isOn(p)); });
    listen("opaAttackBeats", storeTime(opacityAttackBeats, &Squares::updateOpacityTimes));
    listen("sizeAttackBeats", storeTime(sizeAttackBeats, &Squares::updateSizeTimes));
    listen("opaAttackMs", storeTime(opacityAttackMs, &Squares::updateOpacityTimes));
    listen("sizeAttackMs", storeTime(sizeAttackMs, &Squares::updateSizeTimes));
    listen("opaReleaseBeats", storeTime(opacityReleaseBeats, &Squares::updateOpacityTimes));
    listen("sizeReleaseBeats", storeTime(sizeReleaseBeats, &Squares::updateSizeTimes));
    listen("opaReleaseMs", storeTime(opacityReleaseMs, &Squares::updateOpacityTimes));
    listen("sizeReleaseMs", storeTime(sizeReleaseMs, &Squares::updateSizeTimes));
    listen("opacity<vel", [this](DeviceParam* p) { voices.setVelocityAmount(0, p->getFloat(0, 0.0f)); });
    listen("size<vel", [this](DeviceParam* p) { voices.setVelocityAmount(1, p->getFloat(0, 0.0f)); });
    listen("stretchMode", [this](DeviceParam* p) { stretchMode = isOn(p); });
    // Sides pass through squareGridSide, so a row count of 0 draws one row and 3000 draws 1024.
    listen("rows", [this](DeviceParam* p) { grid.rows = squareGridSide(p->getInt(0, 0)); });
    listen("columns", [this](DeviceParam* p) { grid.columns = squareGridSide(p->getInt(0, 0)); });
    listen("width", [this](DeviceParam* p) { width = p->getFloat(0, 0.0f); });
    listen("height", [this](DeviceParam* p) { height = p->getFloat(0, 0.0f); });
    listen("noteoffset", [this](DeviceParam* p) { grid.noteOffset = p->getInt(0, 0); });
    // Stored unchecked; a value outside 0 to 3 makes squareCellIndex return no cell, so nothing
    // draws.
    listen("noteWrap", [this](DeviceParam* p) { grid.noteWrap = p->getInt(0, 0); });
    listen("sizeDirection", [this](DeviceParam* p) { sizeDirection = p->getInt(0, 0); });
}

void Squares::setUseMilliseconds(bool milliseconds) {
    useMilliseconds = milliseconds;
    voices.setTimeInSeconds(milliseconds);
    updateOpacityTimes();
    updateSizeTimes();
}

void Squares::updateOpacityTimes() {
    voices.setAttack(0, useMilliseconds ? opacityAttackMs * secondsPerMillisecond : opacityAttackBeats);
    voices.setRelease(0, useMilliseconds ? opacityReleaseMs * secondsPerMillisecond : opacityReleaseBeats);
}

void Squares::updateSizeTimes() {
    voices.setAttack(1, useMilliseconds ? sizeAttackMs * secondsPerMillisecond : sizeAttackBeats);
    voices.setRelease(1, useMilliseconds ? sizeReleaseMs * secondsPerMillisecond : sizeReleaseBeats);
}

void Squares::processNotes(const TransportState&, const NoteList& notes) {
    voices.processNotes(notes);
}

void Squares::transportJumped(const TransportState& state) {
    // Only a jump while stopped drops all voices; a jump during playback keeps them sounding.
    if (!state.isPlaying())
        voices.clear();
}

void Squares::render(const TransportState& transport, const std::shared_ptr<Fbo>& target,
                     const SidechainTextures&) {
    // Finished voices go before drawing, so a note whose envelopes have ended leaves no rectangle.
    voices.removeFinishedVoices(transport);
    // A cell's share of the picture: a width of 0.5 over 4 columns gives rectangles at most 0.125
    // wide.
    const glm::vec2 cellSize(width / static_cast<float>(grid.columns),
                             height / static_cast<float>(grid.rows));
    for (int note = 0; note < VoiceBank::noteCount; ++note) {
        for (const auto& voice : voices.getVoices(note)) {
            const auto opacity = static_cast<float>(voice->getEnvelope(0).getValue());
            const auto size = static_cast<float>(voice->getEnvelope(1).getValue());
            drawCell(target, note, opacity, size, cellSize);
        }
    }
}

void Squares::drawCell(const std::shared_ptr<Fbo>& target, int note, float opacity, float size,
                       glm::vec2 cellSize) {
    const auto cell = squareCellIndex(grid, note);
    if (!cell || !target)
        return;
    // sizeDirection 0 scales both sides by the size envelope, 1 only the width, 2 only the height,
    // and any other value neither.
    const glm::vec2 rectangle(cellSize.x * (sizeDirection == 0 || sizeDirection == 1 ? size : 1.0f),
                              cellSize.y * (sizeDirection == 0 || sizeDirection == 2 ? size : 1.0f));
    const auto corners = squareCellCorners(grid, *cell, rectangle, target->getSize(), stretchMode);
    // Alpha is opacity squared, so an envelope at 0.5 gives 0.25.
    rectangles.setColor(glm::vec4(1.0f, 1.0f, 1.0f, opacity * opacity));
    // Indices 0,1,2 and 1,2,3 make two triangles sharing the diagonal between corners 1 and 2 of
    // squareCellCorners' order.
    rectangles.draw(target, {corners.begin(), corners.end()}, {0, 1, 2, 1, 2, 3});
}
