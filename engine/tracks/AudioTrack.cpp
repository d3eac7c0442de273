/*
 * Implements the audio track renderer on three members: the players follow the transport and the
 * track's time offset and supply the clip texture, the clip passes place that texture into a
 * target, and the input mixer composites monitored taps. The methods that need the track lock it
 * first and do nothing once it has gone; the transport forwarders and drawInput do not use it.
 */
#include "engine/tracks/AudioTrack.h"

#include "engine/blend/StretchRect.h"
#include "engine/settings/TrackSettings.h"
#include "engine/tracks/InputMonitoring.h"

namespace {

// Mode handed to the input mixer's constructor.
constexpr int addPlusMixing = 0;

} // namespace

AudioTrack::AudioTrack(const std::shared_ptr<Track>& liveTrack)
    : LiveTrackBase(liveTrack), inputMixer(addPlusMixing) {}

void AudioTrack::update(const TransportState& transport) {
    // The time offset is read from the track's settings on every update, so a change to it takes
    // effect on the next frame.
    if (const auto liveTrack = getTrack())
        players.update(liveTrack, transport, TrackSettings(*liveTrack).timeOffsetSeconds());
}

bool AudioTrack::showsInputs() const {
    const auto liveTrack = getTrack();
    return liveTrack && monitorsInput(*liveTrack, players.isPlaying()) &&
           TrackSettings(*liveTrack).followRoutings();
}

void AudioTrack::drawClip(const FboPointer& target) {
    const auto liveTrack = getTrack();
    if (!liveTrack)
        return;
    const TrackSettings settings(*liveTrack);
    clipPasses.draw(target, players.getTexture(), settings.quarterTurns(), settings.stretchMode());
}

void AudioTrack::drawInput(const FboPointer& tap, const FboPointer& target, bool mixing) {
    // A lone input is copied with blitTo; only mixing goes through the blend processor.
    if (!mixing) {
        tap->blitTo(target);
        return;
    }
    // fitRect yields corners, so the size passed on is the width z-x and height w-y of the tap
    // fitted into the target.
    const glm::vec4 rect = fitRect(glm::vec2(tap->getSize()), glm::vec2(target->getSize()));
    inputMixer.draw(target, tap->getColorTexture(), 1.0f, glm::vec2(rect.z - rect.x, rect.w - rect.y));
}

void AudioTrack::transportStarted(const TransportState& transport) {
    players.transportStarted(transport);
}

void AudioTrack::transportStopped(const TransportState& transport) {
    players.transportStopped(transport);
}

void AudioTrack::transportJumped(const TransportState& transport) {
    players.transportJumped(transport);
}

void AudioTrack::tempoChanged(const TransportState& transport) {
    players.tempoChanged(transport);
}
