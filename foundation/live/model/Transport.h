#pragma once

#include "foundation/live/model/BaseClock.h"
#include "foundation/live/model/TransportState.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace quenlark::foundation::live {

// The song transport of a mirrored Live set: turns Live's reports (start and stop, tempo,
// the Live-side time of beat 0, the control surface's clock) into the song position at any
// moment of the application's own clock.
class Transport {
  public:
    explicit Transport(std::shared_ptr<BaseClock> clock = std::make_shared<RealtimeClock>());

    TransportState getTransportState() const;

    // A Live-side time as a time of the application's clock.
    double toLocalTime(double liveTime) const { return liveTime + clockOffset; }
    // Adds one report of the Live-side clock (read against currentTimeSeconds) to the
    // estimate of the offset between the two clocks. The first report also moves the start
    // time, which until then was taken from Live on an offset of 0.
    void addClockOffsetSample(float liveTime);
    double getClockOffset() const { return clockOffset; }
    // Takes over the other transport's estimate of the offset between the clocks, which
    // stays as it was when the set is read again.
    void adoptClockOf(const Transport& other);

    void setStartTime(double localTime) { startTime = localTime; }
    double getStartTime() const { return startTime; }
    void setTempo(double beatsPerMinute) { tempo = beatsPerMinute; }
    double getTempo() const { return tempo; }
    bool isPlaying() const { return playing; }
    void setPlaying(bool play);
    void setBeatAtStop(float beat) { beatAtStop = beat; }
    float getBeatAtStop() const { return beatAtStop; }
    void setLoop(bool on) { loop = on; }
    bool getLoop() const { return loop; }
    void setSignature(int numerator, int denominator);
    int getSignatureNumerator() const { return signatureNumerator; }
    int getSignatureDenominator() const { return signatureDenominator; }
    void setLaunchQuantization(float beats) { launchQuantization = beats; }
    float getLaunchQuantization() const { return launchQuantization; }

    static constexpr std::size_t maxClockOffsetSamples = 10;

  private:
    double estimateClockOffset() const;

    double startTime = 0.0;
    int32_t signatureNumerator = 4;
    int32_t signatureDenominator = 4;
    float launchQuantization = 4.0f;
    float beatAtStop = 0.0f;
    bool loop = false;
    bool playing = false;
    double stoppedAt = 0.0;
    double pausedTotal = 0.0;
    std::shared_ptr<BaseClock> clock;
    std::deque<double> clockOffsetSamples;
    double clockOffset = 0.0;
    double tempo = TransportState::defaultTempo;
};

// The launch quantization in beats for Live's names of it ("q_bar" ...); 0 for any other.
float launchQuantizationFromName(const std::string& name);

} // namespace quenlark::foundation::live
