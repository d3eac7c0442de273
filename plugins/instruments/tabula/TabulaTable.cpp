/*
 * Turns each voice's note into a band in a 2048-entry colour table. The bands are summed per entry
 * as premultiplied colour plus weight, and the sums then become RGBA bytes. The order of calls is
 * to clear the sums, add every voice, then call updateBytes. tabulaNotePosition decides under the
 * layout's wrap rule whether a note counts, and where it sits.
 */
#include "plugins/instruments/tabula/TabulaTable.h"

#include "foundation/util/Curves.h"
#include "plugins/instruments/tabula/OklabMix.h"

#include <algorithm>
#include <cmath>

namespace {

// The bend is divided by this, so a bend of 8192 shifts the band by exactly pitchBendRange notes.
constexpr float pitchBendSteps = 8192.0f;

// A position from 0 to 1 as an entry of the table; NaN gives the first.
int roundedEntry(float position) {
    // Example: 0.5 gives round(1024), which is entry 1024. Positions past 1 clamp to 2047 and
    // negative ones clamp to 0.
    const float scaled = std::round(position * static_cast<float>(TabulaTable::width));
    if (std::isnan(scaled))
        return 0;
    return static_cast<int>(std::clamp(scaled, 0.0f, static_cast<float>(TabulaTable::width - 1)));
}

// 0 to 1 as 0 to 255: below 0 (a negative opacity) and NaN give 0.
std::uint8_t toByte(float value) {
    if (!(value > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(value, 1.0f) * 255.0f);
}

} // namespace

int tabulaNotePosition(const TabulaBandLayout& layout, int note) {
    const int lo = std::min(layout.noteStart, layout.noteEnd);
    const int hi = std::max(layout.noteStart, layout.noteEnd);
    int position = 0;
    switch (layout.noteWrap) {
    case 0:
        // Notes outside lo .. hi + 1 map to 0, and the final range check drops hi + 1 itself.
        position = note >= lo && note <= hi + 1 ? note : 0;
        break;
    case 1:
        position = quenlark::foundation::wrap(note, lo, hi + 1);
        break;
    case 2:
        position = quenlark::foundation::pingPong(note, lo, hi + 1);
        break;
    case 3:
        // With clampPastEnd, notes above the range land on hi + 1 and are then dropped, so only
        // notes below the range are pulled in.
        position = std::clamp(note, lo, layout.clampPastEnd ? hi + 1 : hi);
        break;
    default:
        break;
    }
    return position < lo || position > hi ? -1 : position;
}

void TabulaTable::clearSums() {
    sums.fill(glm::vec4(0.0f));
}

void TabulaTable::addVoiceToLookupTable(const TabulaBandLayout& layout, int note, float weight, float size) {
    const int position = tabulaNotePosition(layout, note);
    if (position < 0 || weight == 0.0f || size == 0.0f)
        return;
    const float start = static_cast<float>(layout.noteStart);
    const float end = static_cast<float>(layout.noteEnd);
    const float b0 = layout.brightnessStart;
    const float b1 = layout.brightnessEnd;
    const float bent = static_cast<float>(position) +
                       static_cast<float>(layout.pitchBend) * layout.pitchBendRange / pitchBendSteps;
    // The bent position maps linearly from start - 0.5 .. end + 0.5 onto brightness start .. end,
    // with the half-note margins swapped for a descending range. Example: start 60, end 84,
    // brightness 0..1 and note 72 give 12.5 / 25 = 0.5.
    const float centre = start < end
                             ? b0 + (b1 - b0) * (bent - (start - 0.5f)) / ((end + 0.5f) - (start - 0.5f))
                             : b0 + (b1 - b0) * (bent - (start + 0.5f)) / ((end - 0.5f) - (start + 0.5f));
    // The colour mix is the bent position's clamped share of start .. end, and a one-note range
    // takes the middle colour.
    const float mix = start == end ? 0.5f : std::clamp((bent - start) / (end - start), 0.0f, 1.0f);
    // The band width is the brightness span per note times size. With the example layout and size
    // 1, this is 1 / 25 of the table.
    const float band = std::abs(b0 - b1) / (std::abs(start - end) + 1.0f) * size;
    const float left = centre - band / 2.0f;
    const float right = centre + band / 2.0f;
    // Softness is the share of the band taken by the two fade edges together, so 1 fades from each
    // edge all the way to the centre.
    const float innerLeft = left + band * layout.softness / 2.0f;
    const float innerRight = right - band * layout.softness / 2.0f;
    const int first = roundedEntry(left);
    const int endEntry = roundedEntry(right);
    // A band that rounds to no whole entry adds nothing.
    if (first >= endEntry)
        return;
    const glm::vec3 colour = mixOklab(layout.colourStart, layout.colourEnd, mix);
    for (int index = first; index < endEntry; ++index) {
        const float x = static_cast<float>(index) / static_cast<float>(width);
        float edge = 1.0f;
        if (layout.softness > 0.0f) {
            float a =
                centre > x ? (x - left) / (innerLeft - left) : 1.0f - (x - innerRight) / (right - innerRight);
            a = std::clamp(a, 0.0f, 1.0f);
            edge = a * a * (3.0f - 2.0f * a);
        }
        // Each band's weight per entry is capped at 1, and its colour is premultiplied by that
        // weight before summing.
        const float g = std::min(1.0f, edge * weight * layout.opacity);
        sums[static_cast<std::size_t>(index)] += glm::vec4(colour * g, g);
    }
}

void TabulaTable::updateBytes() {
    for (std::size_t index = 0; index < sums.size(); ++index) {
        glm::vec4 value = sums[index];
        // Where the summed weight is at most 1, dividing by it undoes the premultiply: a lone
        // faint band keeps its full colour and alpha holds its weight. Past 1 the colours stay as
        // summed and saturate in toByte.
        const float divisor = value.a <= 1.0f ? value.a : 1.0f;
        if (divisor > 0.0f) {
            value.r /= divisor;
            value.g /= divisor;
            value.b /= divisor;
        }
        bytes[index] = {toByte(value.r), toByte(value.g), toByte(value.b), toByte(value.a)};
    }
}
