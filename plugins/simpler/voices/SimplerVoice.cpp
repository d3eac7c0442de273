/*
 * Holds the base voice state and the timing math the voices share. rateAndPosition turns a note's
 * elapsed time into a file position and a speed. fadeTimes turns fade settings in beats or seconds
 * into seconds. fadeAmount combines these with the note's velocity into an opacity.
 */
#include "plugins/simpler/voices/SimplerVoice.h"

#include <algorithm>
#include <cmath>

namespace quenlark::lumatrope {

namespace {

constexpr double rateScale = 1'000'000.0;

double pitchRate(int noteNumber) {
    // Note 72 gives 2.0. Note 61 gives 1.0594630944…, rounded to 1.059463.
    return std::round(std::pow(2.0, (noteNumber - 60) / 12.0) * rateScale) / rateScale;
}

} // namespace

SimplerVoice::SimplerVoice(std::shared_ptr<SimplerTextureProvider> textureProvider)
    : provider(std::move(textureProvider)) {}

void SimplerVoice::stop() {
    note.reset();
    noteOff.reset();
    envelope.reset();
    // The provider is reset too, so an idle voice keeps no picture state for the next note.
    provider->reset();
}

bool SimplerVoice::startedDuringPlayback() const {
    return envelope && envelope->hasPlayingTime();
}

SimplerPlayhead rateAndPosition(Note& note, const TransportState& transport, const SimplerTiming& timing,
                                bool pitched) {
    SimplerPlayhead playhead;
    if (timing.warp)
        playhead.rate = transport.getTempo() / timing.bpm;
    else if (pitched)
        playhead.rate = pitchRate(note.getNote());
    // The float cast rounds the elapsed time before it is scaled by the rate.
    playhead.position = static_cast<float>(note.getElapsedTime(transport)) * playhead.rate;
    if (note.hasPlayingTime() && !transport.isPlaying())
        playhead.rate = 0.0;
    return playhead;
}

SimplerFades fadeTimes(const SimplerFadeTimes& times, const TransportState& transport, double limit) {
    // For example, at 120 bpm a beat is 0.5 s, so a 2-beat fade-in lasts 1 s.
    const double secondsPerBeat = 60.0 / transport.getTempo();
    SimplerFades fades;
    fades.fadeIn = times.timeInSeconds ? times.fadeInSeconds : secondsPerBeat * times.fadeInBeats;
    fades.fadeOut = times.timeInSeconds ? times.fadeOutSeconds : secondsPerBeat * times.fadeOutBeats;
    fades.fadeOut = std::min(fades.fadeOut, limit);
    return fades;
}

float fadeAmount(double position, double rate, const Note& note, const Note* released, double length,
                 const SimplerFades& fades) {
    double end = length;
    if (released != nullptr) {
        const auto held = static_cast<float>(released->getTime().getTime() - note.getTime().getTime());
        // Held 1 s at rate 1 with a 0.5 s fade-out ends at 1.5 s, unless the length is shorter.
        end = std::min(length, held * rate + fades.fadeOut);
    }
    // A zero fade acts as a step: fully in from position 0, and fully out once the end is reached.
    const double in = fades.fadeIn == 0.0 ? (position >= 0.0 ? 1.0 : 0.0) : position / fades.fadeIn;
    const double out =
        fades.fadeOut == 0.0 ? (end - position > 0.0 ? 1.0 : 0.0) : (end - position) / fades.fadeOut;
    // Velocity 127 gives full opacity; 64 gives about 0.504 at most.
    return static_cast<float>(note.getVelocity() / 127.0 * std::clamp(std::min(in, out), 0.0, 1.0));
}

} // namespace quenlark::lumatrope
