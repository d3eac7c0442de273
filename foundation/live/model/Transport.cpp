/*
 * Derives the song position from Live's reports. The beat is counted from startTime on the
 * compensated clock at the current tempo. Song time leaves out the clock time spent stopped, which
 * is summed in pausedTotal. The offset between Live's clock and the local clock is averaged over a
 * sliding window of samples, with outliers removed.
 */
#include "foundation/live/model/Transport.h"

#include "foundation/util/TimeSource.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace quenlark::foundation::live {

double RealtimeClock::now() {
    return currentTimeSeconds();
}

double RealtimeClock::nowCompensated() {
    return now() - compensationSeconds;
}

Transport::Transport(std::shared_ptr<BaseClock> transportClock) : clock(std::move(transportClock)) {}

TransportState Transport::getTransportState() const {
    const double now = clock->now();
    // Example: at 120 bpm, 3 s after startTime gives beat 6; before startTime the result clamps to
    // 0. While stopped, the beat is beatAtStop.
    const double beat =
        playing ? std::max(0.0, clock->nowCompensated() - startTime) * tempo / 60.0 : beatAtStop;
    const double songTime = (playing ? now : stoppedAt) - pausedTotal;
    return TransportState(beat, tempo, now, songTime, playing);
}

void Transport::setPlaying(bool play) {
    // Without this check a repeated report would add the same stopped span to pausedTotal twice.
    if (play == playing)
        return;
    playing = play;
    // Example: stopped at 10 s and played again at 14 s adds 4 s. Because stoppedAt starts at 0,
    // the first start counts all earlier time as paused, so song time begins at 0.
    if (play)
        pausedTotal += clock->now() - stoppedAt;
    else
        stoppedAt = clock->now();
}

void Transport::setSignature(int numerator, int denominator) {
    signatureNumerator = numerator;
    signatureDenominator = denominator;
}

// A start time taken from Live before its clock was known stood on an offset of 0: the first
// report moves it to where Live meant it.
void Transport::addClockOffsetSample(float liveTime) {
    // This must be read before the push below.
    const bool clockWasUnknown = clockOffsetSamples.empty();
    const double sample = currentTimeSeconds() - static_cast<double>(liveTime);
    // Keeps only the newest 10 samples, so an old drift ages out.
    while (clockOffsetSamples.size() >= maxClockOffsetSamples)
        clockOffsetSamples.pop_front();
    clockOffsetSamples.push_back(sample);
    clockOffset = estimateClockOffset();
    if (clockWasUnknown)
        startTime += clockOffset;
}

// The mean of the samples within two standard deviations: one late packet is ignored.
double Transport::estimateClockOffset() const {
    // The divisions here rely on the sample list never being empty: this is called only after a
    // push.
    const auto count = static_cast<double>(clockOffsetSamples.size());
    const double mean = std::accumulate(clockOffsetSamples.begin(), clockOffsetSamples.end(), 0.0) / count;
    double variance = 0.0;
    for (double s : clockOffsetSamples)
        variance += (s - mean) * (s - mean);
    variance /= count;
    // With one sample, or identical ones, there is no spread to filter by.
    if (clockOffsetSamples.size() == 1 || variance == 0.0)
        return clockOffsetSamples.back();
    const double limit = 2.0 * std::sqrt(variance);
    double sum = 0.0;
    int kept = 0;
    for (double s : clockOffsetSamples) {
        // Example: nine samples at 1.00 and one at 2.00 give mean 1.1, deviation 0.3 and limit
        // 0.6, so 2.00 is dropped and the result is 1.00.
        if (std::abs(s - mean) < limit) {
            sum += s;
            ++kept;
        }
    }
    return sum / kept;
}

// Copies only the samples and offset; startTime, tempo and play state stay as they are.
void Transport::adoptClockOf(const Transport& other) {
    clockOffsetSamples = other.clockOffsetSamples;
    clockOffset = other.clockOffset;
}

float launchQuantizationFromName(const std::string& name) {
    // The names as Live sends them, misspellings included.
    static const std::pair<const char*, float> table[] = {
        {"q_8_bars", 32.0f},        {"q_4_bars", 16.0f},
        {"q_2_bars", 8.0f},         {"q_bar", 4.0f},
        {"q_half", 2.0f},           {"q_half_triplet", 1.5f},
        {"q_quarter", 1.0f},        {"q_quarter_triplet", 0.75f},
        {"q_eighth", 0.5f},         {"q_eight_triplet", 1.0f / 3},
        {"q_sixteenth", 0.25f},     {"q_sixtenth_triplet", 1.0f / 6},
        {"q_thirtysecond", 0.125f},
    };
    // Exact, case-sensitive match; an unknown name gives 0.
    for (const auto& [entry, beats] : table)
        if (name == entry)
            return beats;
    return 0.0f;
}

} // namespace quenlark::foundation::live
