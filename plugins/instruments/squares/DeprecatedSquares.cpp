/*
 * Keeps a map from note number to square. Note-ons create squares that copy the current settings,
 * and note-offs send their envelopes into release. render draws each square and then removes those
 * that are done, so parameter changes reach only squares started afterwards. Transport starts, and
 * jumps while stopped, also remove squares.
 */
#include "plugins/instruments/squares/DeprecatedSquares.h"

#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/model/Note.h"
#include "plugins/instruments/squares/SquareCell.h"
#include "plugins/instruments/voices/ParameterUnits.h"
#include "plugins/instruments/voices/VoiceBank.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using quenlark::foundation::AdsrDeprecated;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::Note;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::Fbo;

void DeprecatedSquares::parameterChanged(const Symbol& name, const std::shared_ptr<DeviceParam>& parameter) {
    // These are built once, on first use.
    static const Symbol rowsName("rows"), columnsName("columns"), widthName("width"), heightName("height");
    static const Symbol offsetName("noteoffset"), attackName("attack"), releaseName("release");
    static const Symbol opacityEnabledName("opacityEnabled"), scaleAttackName("scaleattack");
    static const Symbol scaleReleaseName("scalerelease"), scaleEnabledName("scaleEnabled");
    static const Symbol scaleDirectionName("scaleDirection");
    // Names not listed here are ignored.
    if (name == rowsName)
        rows = squareGridSide(parameter->getInt(0, 0));
    else if (name == columnsName)
        columns = squareGridSide(parameter->getInt(0, 0));
    else if (name == widthName)
        width = parameter->getFloat(0, 0.0f) * percent;
    else if (name == heightName)
        height = parameter->getFloat(0, 0.0f) * percent;
    else if (name == offsetName)
        noteOffset = parameter->getInt(0, 0);
    else if (name == attackName)
        opacitySettings.attack = parameter->getFloat(0, 0.0f);
    else if (name == releaseName)
        opacitySettings.release = parameter->getFloat(0, 0.0f);
    else if (name == opacityEnabledName)
        opacityEnabled = parameter->getInt(0, 0) == 1;
    else if (name == scaleAttackName)
        scaleSettings.attack = parameter->getFloat(0, 0.0f);
    else if (name == scaleReleaseName)
        scaleSettings.release = parameter->getFloat(0, 0.0f);
    else if (name == scaleEnabledName)
        scaleEnabled = parameter->getInt(0, 0) == 1;
    else if (name == scaleDirectionName)
        scaleDirection = parameter->getInt(0, 0);
}

void DeprecatedSquares::processNotes(const TransportState&, const NoteList& notes) {
    for (const auto& note : notes) {
        // Null notes and numbers outside 0 to VoiceBank::noteCount - 1 are skipped.
        if (!note || note->getNote() < 0 || note->getNote() >= VoiceBank::noteCount)
            continue;
        // A note-on replaces any square of its number.
        if (!note->isNoteOff()) {
            startSquare(note);
            continue;
        }
        const auto found = squares.find(note->getNote());
        // A note-off with no square of its number does nothing.
        if (found == squares.end())
            continue;
        // Both envelopes get the note-off so they enter release, and the note is kept so isDone
        // can see it has ended.
        found->second->opacityEnvelope->trigger(note);
        found->second->scaleEnvelope->trigger(note);
        found->second->note = note;
    }
}

void DeprecatedSquares::startSquare(const std::shared_ptr<Note>& note) {
    // Each envelope is triggered by the note-on and then given the settings of that moment. Decay
    // and sustain keep 0 and 1, since no parameter sets them.
    auto envelope = [&note](const EnvelopeSettings& settings) {
        auto made = std::make_shared<AdsrDeprecated>();
        made->trigger(note);
        made->attack = settings.attack;
        made->decay = settings.decay;
        made->sustain = settings.sustain;
        made->release = settings.release;
        return made;
    };
    auto square = std::make_shared<DeprecatedSquare>();
    square->note = note;
    square->opacityEnabled = opacityEnabled;
    square->scaleEnabled = scaleEnabled;
    square->scaleDirection = scaleDirection;
    // Cell size is fixed at note-on: a width of 1.0 over 4 columns gives 0.25.
    square->cellWidth = width / static_cast<float>(columns);
    square->cellHeight = height / static_cast<float>(rows);
    square->opacityEnvelope = envelope(opacitySettings);
    square->scaleEnvelope = envelope(scaleSettings);
    squares[note->getNote()] = std::move(square);
}

void DeprecatedSquares::transportStarted(const TransportState&) {
    // Every square whose opacity envelope reports playing time is dropped.
    std::erase_if(squares, [](const auto& entry) { return entry.second->opacityEnvelope->hasPlayingTime(); });
}

void DeprecatedSquares::transportJumped(const TransportState& state) {
    // Squares are cleared only when the jump happens while stopped.
    if (!state.isPlaying())
        squares.clear();
}

void DeprecatedSquares::render(const TransportState& transport, const std::shared_ptr<Fbo>& target,
                               const SidechainTextures&) {
    // Finished notes are collected and erased after the loop, because erasing during it would
    // invalidate the loop's iterator.
    std::vector<int> done;
    for (auto& [note, square] : squares) {
        // Without a target nothing is drawn, but squares still finish and are removed.
        if (target)
            drawSquare(target, note, *square, transport);
        if (isDone(*square, transport))
            done.push_back(note);
    }
    for (const int note : done)
        squares.erase(note);
}

void DeprecatedSquares::drawSquare(const std::shared_ptr<Fbo>& target, int note, DeprecatedSquare& square,
                                   const TransportState& transport) {
    const float opacity = square.opacityEnvelope->getValue(transport);
    const float scale = square.scaleEnvelope->getValue(transport);
    // Direction 0 scales the width, 1 the height and 2 both; any other value scales neither.
    const bool scalesWidth =
        square.scaleEnabled && (square.scaleDirection == 0 || square.scaleDirection == 2);
    const bool scalesHeight =
        square.scaleEnabled && (square.scaleDirection == 1 || square.scaleDirection == 2);
    // A cell 0.25 wide at scale 0.5 with direction 0 is drawn 0.125 wide with its height
    // unchanged.
    const glm::vec2 size(square.cellWidth * (scalesWidth ? scale : 1.0f),
                         square.cellHeight * (scalesHeight ? scale : 1.0f));
    const SquareGrid grid{rows, columns, noteOffset, 0};
    // The cell index is the note minus the offset, computed in 64 bits: note 62 with offset 60 is
    // cell 2.
    const auto corners =
        squareCellCorners(grid, std::int64_t(note) - noteOffset, size, target->getSize(), true);
    // Alpha is 1 when opacity is off and is never above 1.
    const float alpha = std::min(square.opacityEnabled ? opacity : 1.0f, 1.0f);
    rectangles.setColor(glm::vec4(1.0f, 1.0f, 1.0f, alpha));
    // Two triangles cover the four corners.
    rectangles.draw(target, {corners.begin(), corners.end()}, {0, 1, 2, 1, 2, 3});
}

bool DeprecatedSquares::isDone(DeprecatedSquare& square, const TransportState& transport) {
    // With both envelopes off, a square lasts until its note-off.
    if (!square.opacityEnabled && !square.scaleEnabled)
        return square.note->isNoteOff();
    // Otherwise each enabled envelope must have finished.
    const bool opacityDone = !square.opacityEnabled || square.opacityEnvelope->isFinished(transport);
    const bool scaleDone = !square.scaleEnabled || square.scaleEnvelope->isFinished(transport);
    return opacityDone && scaleDone;
}
