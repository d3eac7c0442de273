/*
 * Shares one note handler between the one-shot and slice voices. Any nonzero velocity retriggers
 * and clears the note-off. A zero velocity counts only when it matches the held note number.
 * One-shot rendering turns the pitched playhead into a rounded frame of the region and fades by
 * the region's length. Slice rendering picks boundaries by note number and fades by the slice.
 */
#include "plugins/simpler/voices/SimplerFadingVoice.h"

#include "foundation/util/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quenlark::lumatrope {

void SimplerFadingVoice::noteEvent(std::shared_ptr<Note> event) {
    if (event->getVelocity() != 0) {
        provider->reset();
        note = std::move(event);
        noteOff.reset();
    } else if (note && note->getNote() == event->getNote()) {
        noteOff = std::move(event);
    }
}

SimplerVoiceOutput SimplerOneShotVoice::render(const TransportState& transport, glm::ivec2 targetSize) {
    if (!note)
        return {};
    const auto playhead = rateAndPosition(*note, transport, timing, true);
    const double length = (timing.regionEnd - timing.regionStart) / double(timing.fps);
    const auto fades = fadeTimes(fadeTimeSettings, transport, length);
    // Rounded to the nearest frame: position 0.5 s at 30 fps from regionStart 100 gives frame 115.
    const int frame =
        std::min(timing.regionEnd - 1,
                 foundation::saturatingInt(std::roundf(static_cast<float>(playhead.position) * timing.fps +
                                                       static_cast<float>(timing.regionStart))));
    SimplerVoiceOutput output;
    output.texture = provider->getTexture(playhead.position, frame, playhead.rate, targetSize, transport);
    output.amount = fadeAmount(playhead.position, playhead.rate, *note, releasingNoteOff(), length, fades);
    return output;
}

SimplerVoiceOutput SimplerSliceVoice::render(const TransportState& transport, glm::ivec2 targetSize) {
    if (!note)
        return {};
    const std::int64_t slice = std::int64_t(note->getNote()) - firstSliceNote;
    // Both the slice's start and its next boundary must exist. With 3 boundaries, notes 36 and 37
    // play and note 38 returns nothing.
    if (slice < 0 || slice + 2 > static_cast<std::int64_t>(slices.size()))
        return {};
    // Slices are never pitched: the rate follows the tempo only when warped.
    double rate = timing.warp ? transport.getTempo() / timing.bpm : 1.0;
    // Computed before a stopped transport zeroes the rate, so the position keeps the elapsed time.
    const double elapsed = static_cast<float>(note->getElapsedTime(transport)) * rate;
    if (note->hasPlayingTime() && !transport.isPlaying())
        rate = 0.0;

    const auto index = static_cast<std::size_t>(slice);
    const double sliceStart = slices[index];
    const double sliceLength = slices[index + 1] - sliceStart;
    const double lastBoundary = slices.back();
    const double position = elapsed + sliceStart;
    // In modes 0 and 1 the shown position stops at the last boundary.
    double shown = std::min(position, lastBoundary);
    double length = sliceLength;
    if (slicePlayback == 2) {
        // Holds one frame before the next boundary and lifts the length limit, so only a note-off
        // fades it out.
        shown = std::min(position, sliceStart + sliceLength - 1.0 / timing.fps);
        length = std::numeric_limits<double>::infinity();
    } else if (slicePlayback == 1) {
        // Mode 1 plays on to the last boundary.
        length = lastBoundary - sliceStart;
    }
    // The fade-out stays capped by the slice's own length in every mode.
    const auto fades = fadeTimes(fadeTimeSettings, transport, sliceLength);
    const int frame = foundation::saturatingInt(shown * timing.fps);
    SimplerVoiceOutput output;
    output.texture = provider->getTexture(shown, frame, rate, targetSize, transport);
    // Fades by elapsed rather than the clamped position, so a held frame still fades in and out.
    output.amount = fadeAmount(elapsed, 1.0, *note, releasingNoteOff(), length, fades);
    return output;
}

} // namespace quenlark::lumatrope
