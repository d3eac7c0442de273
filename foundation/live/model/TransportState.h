#pragma once

namespace quenlark::foundation::live {

// A snapshot of the song transport: the time argument of every plug-in call, of note
// events and of envelopes. A plain value.
class TransportState {
  public:
    TransportState() = default;
    TransportState(double songBeat, double beatsPerMinute, double clockTime, double playedSeconds,
                   bool isPlaying)
        : beat(songBeat), tempo(beatsPerMinute), time(clockTime), songTime(playedSeconds),
          playing(isPlaying) {}

    // Song position in beats (quarter notes).
    float getBeat() const { return static_cast<float>(beat); }
    // Beats per minute.
    float getTempo() const { return static_cast<float>(tempo); }
    // The application clock's time of the snapshot, seconds.
    double getTime() const { return time; }
    // Seconds the transport has played since the Live set was mirrored.
    double getSongTime() const { return songTime; }
    bool isPlaying() const { return playing; }

    // 60 / tempo; a tempo that is not a positive number counts as the default 120, so that
    // nothing timed in beats divides by zero.
    double getSecondsPerBeat() const;

    static constexpr double defaultTempo = 120.0;

  private:
    double beat = 0.0;
    double tempo = defaultTempo;
    double time = 0.0;
    double songTime = 0.0;
    bool playing = false;
};

} // namespace quenlark::foundation::live
