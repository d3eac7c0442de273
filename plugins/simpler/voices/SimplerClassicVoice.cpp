/*
 * Runs a polyphonic voice. A note-on resets the provider, starts a fresh envelope with the current
 * times and takes over any pending loop; a note-off releases the envelope. render places the
 * note's playhead in the region in seconds and wraps it into the loop when looping. It asks the
 * provider for that frame and uses the envelope level as opacity until the end is passed.
 */
#include "plugins/simpler/voices/SimplerClassicVoice.h"

#include "foundation/util/SaturatingCast.h"

#include <algorithm>
#include <cmath>

namespace quenlark::lumatrope {

void SimplerClassicVoice::noteEvent(std::shared_ptr<Note> event) {
    if (event->getVelocity() < 1) {
        if (envelope)
            envelope->noteOff(event->getTime());
        // The note itself is kept, so the picture goes on through the release.
        noteOff = std::move(event);
        return;
    }
    provider->reset();
    note = std::move(event);
    noteOff.reset();
    envelope = std::make_shared<foundation::Adsr>();
    envelope->setTimes(envelopeTimes);
    envelope->noteOn(note->getVelocity(), note);
    adoptPendingLoop();
    // Resetting the offset restarts the playhead unwrapped for the new note.
    loopOffset = 0.0f;
}

void SimplerClassicVoice::adoptPendingLoop() {
    if (!pending)
        return;
    loop = pendingLoop;
    pending = false;
}

double SimplerClassicVoice::wrapIntoLoop(double position, double loopBegin, double end) {
    // loopOffset holds the time taken out by earlier wraps, so later positions continue inside the
    // loop.
    const double unwrapped = position - loopOffset;
    if (unwrapped <= end)
        return unwrapped;
    const double width = end - loopBegin;
    // For example, with loopBegin 2, end 4 and unwrapped 5.5, the overshoot is 1.5, giving 3.5,
    // and the offset becomes position - 3.5. A zero-width loop pins the playhead at loopBegin.
    const double overshoot = width != 0.0 ? std::fmod(unwrapped - end, width) : 0.0;
    adoptPendingLoop();
    const double wrapped = loopBegin + overshoot;
    loopOffset = static_cast<float>(position - wrapped);
    return wrapped;
}

SimplerVoiceOutput SimplerClassicVoice::render(const TransportState& transport, glm::ivec2 targetSize) {
    if (!note || !envelope)
        return {};
    const auto playhead = rateAndPosition(*note, transport, timing, true);
    const double fps = timing.fps;
    const double start = timing.regionStart / fps;
    const double span = (timing.regionEnd - timing.regionStart) / fps;
    const double end = std::min(timing.regionEnd / fps, (loop.loopStart + loop.length) * span + start);
    // Loop fields are fractions of the region's span. With loopStart 0, length 1, loopLength 0.25,
    // an 8 s span and start 0, the loop runs from 6 s to 8 s.
    const double loopBegin = (loop.loopStart + loop.length - loop.length * loop.loopLength) * span + start;
    double position = loop.loopStart * span + start + playhead.position;
    if (loop.loop)
        position = wrapIntoLoop(position, loopBegin, end);

    envelope->process(transport);
    const auto level = static_cast<float>(envelope->getValue());
    // Capped at the region's last frame, so a position past the end still maps to a real frame.
    const int frame = std::min(timing.regionEnd - 1, foundation::saturatingInt(std::floor(position * fps)));
    SimplerVoiceOutput output;
    output.texture = provider->getTexture(position, frame, playhead.rate, targetSize, transport);
    // Past the end the picture is still requested but drawn with opacity 0.
    output.amount = position <= end ? level : 0.0f;
    return output;
}

} // namespace quenlark::lumatrope
