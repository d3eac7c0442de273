/*
 * Steps a per-note envelope at 240 ticks per second of the note's elapsed time; each stage fills
 * progress from 0 to 1 in steps of 1/(scaled time × 240). noteOn binds the note and catches up,
 * process advances to the current elapsed time, noteOff records the release time that tick checks,
 * and getValue scales the last output by velocity. advanceTo lets runSpan batch ticks that only
 * add progress, and skip whole loops, with the same result as ticking one by one.
 */
#include "foundation/live/model/Adsr.h"

#include "foundation/util/Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quenlark::foundation {

void Adsr::setAttack(double time) {
    attack = time;
    // Times are kept both raw and scaled, so setTimeScale can rescale all three when the tempo
    // changes.
    attackScaled = time * timeScale;
}

void Adsr::setDecay(double time) {
    decay = time;
    decayScaled = time * timeScale;
}

void Adsr::setRelease(double time) {
    release = time;
    releaseScaled = time * timeScale;
}

void Adsr::setTimes(const AdsrSettings& settings) {
    const bool seconds = settings.timeInSeconds;
    setAttack(seconds ? settings.attackSeconds : settings.attackBeats);
    setDecay(seconds ? settings.decaySeconds : settings.decayBeats);
    setRelease(seconds ? settings.releaseSeconds : settings.releaseBeats);
    timeInSeconds = seconds;
}

void Adsr::setTriggerMode(int mode) {
    if (!released)
        triggerMode = mode;
}

void Adsr::setTimeScale(float tempo) {
    // A tempo that is not a positive number keeps the scale it had: nothing divides by zero.
    if (!timeInSeconds && !(std::isfinite(tempo) && tempo > 0.0f))
        return;
    // Beats convert at 60/tempo seconds each; at 120 BPM a 2-beat attack lasts 1 second.
    const double scale = timeInSeconds ? 1.0 : 60.0 / static_cast<double>(tempo);
    if (scale == timeScale)
        return;
    timeScale = scale;
    attackScaled = attack * scale;
    decayScaled = decay * scale;
    releaseScaled = release * scale;
}

double Adsr::stepOf(int forStage) const {
    // A zero time gives a step of 1, so the stage fills in one tick; 0.5 s gives 1/120 per tick,
    // which is 120 ticks.
    auto step = [](double scaled) { return scaled == 0.0 ? 1.0 : 1.0 / (scaled * ticksPerSecond); };
    switch (forStage) {
    case Attack:
        return step(attackScaled);
    case Decay:
        return step(decayScaled);
    case Release:
        return step(releaseScaled);
    default:
        return 0.0;
    }
}

double Adsr::curve(double from, double to, double skew) const {
    const double linear = from + (to - from) * progress;
    return curveShape == 0 ? mapSkewed(linear, from, to, skew) : mapSkewedSine(linear, from, to, skew);
}

double Adsr::stageValue() const {
    const bool instant = stepOf(stage) == 1.0;
    switch (stage) {
    case Attack:
        return instant ? peakLevel : curve(initialLevel, peakLevel, attackCurve);
    case Decay:
        return instant ? sustainLevel : curve(peakLevel, sustainLevel, decayCurve);
    case Sustain:
        return sustainLevel;
    case Release:
        return instant ? finalLevel : curve(releaseStartLevel, finalLevel, releaseCurve);
    default:
        return 0.0;
    }
}

void Adsr::tick(double x) {
    // A note-off whose time has passed leaves any non-release stage and starts the release from
    // the level reached, with its first step already taken; one-shot envelopes ignore it.
    if (released && x > releaseTime && stage != Release && triggerMode != OneShot) {
        releaseStartLevel = stageValue();
        stage = Release;
        progress = stepOf(Release);
        return;
    }
    // A full stage moves on. A sustain also moves on at once unless gated, which sends a non-gated
    // envelope to release.
    if (progress >= 1.0 || (stage == Sustain && triggerMode != Gated)) {
        progress = 0.0;
        endStage(x);
    }
    progress = std::min(1.0, progress + stepOf(stage));
}

void Adsr::endStage(double x) {
    switch (stage) {
    case Attack:
        stage = Decay;
        break;
    case Decay:
    case Sustain:
        if (triggerMode == Gated) {
            stage = Sustain;
        } else {
            releaseStartLevel = sustainLevel;
            stage = Release;
        }
        break;
    case Release:
        // Looping restarts the attack until the note-off time has passed; every other mode
        // finishes after its release.
        if (triggerMode != Looping || (released && x >= releaseTime))
            finished = true;
        else
            stage = Attack;
        break;
    default:
        break;
    }
}

namespace {

// The first tick (index) whose time is after `seconds`, or at or after it when `inclusive`.
double firstTickFrom(double seconds, bool inclusive) {
    if (seconds < 0.0)
        return 0.0;
    if (seconds > Adsr::maxElapsedSeconds)
        return std::numeric_limits<double>::infinity();
    // Starts from the floored product and corrects by whole ticks in both directions, so rounding
    // in seconds × 240 cannot shift the result by one tick.
    double index = std::floor(seconds * Adsr::ticksPerSecond);
    while (index > 0.0 && (inclusive ? (index - 1.0) / Adsr::ticksPerSecond >= seconds
                                     : (index - 1.0) / Adsr::ticksPerSecond > seconds))
        index -= 1.0;
    while (inclusive ? index / Adsr::ticksPerSecond < seconds : index / Adsr::ticksPerSecond <= seconds)
        index += 1.0;
    return index;
}

// Rounds up, but a value within rounding of a whole number counts as that number: a stage
// whose steps add up to exactly 1 ends on the tick they do.
double ceilOfCount(double count) {
    const double nearest = std::round(count);
    // For example, 119.9999999999 gives 120, 119.5 gives 120 and 120.2 gives 121.
    return std::abs(count - nearest) <= 1e-9 * std::max(1.0, nearest) ? nearest : std::ceil(count);
}

// The progress after the first step of a stage.
double enteredProgress(double step) {
    return std::min(1.0, step);
}

} // namespace

double Adsr::ticksToFill(double from, double step) {
    if (from >= 1.0)
        return 0.0;
    if (std::isnan(step))
        return 1.0; // the step's min() gives 1
    if (step <= 0.0)
        return std::numeric_limits<double>::infinity();
    // At least one tick is needed; from 0.25 with a step of 0.25 this gives 3.
    return std::max(1.0, ceilOfCount((1.0 - from) / step));
}

double Adsr::stageTicks(int forStage) const {
    const double step = stepOf(forStage);
    // One entering tick plus the ticks that fill the stage: a 0.5 s stage enters at 1/120 and
    // fills in 119 more, 120 ticks in all.
    return 1.0 + ticksToFill(enteredProgress(step), step);
}

bool Adsr::advanceTo(double x) {
    x = std::min(x, maxElapsedSeconds);
    // Each runSpan call returns at least one tick, so the loop ends; lastElapsed moves only when
    // the envelope has not finished.
    double index = std::floor(lastElapsed * ticksPerSecond);
    const double end = std::floor(x * ticksPerSecond);
    while (index < end) {
        index += runSpan(index, end);
        if (finished)
            return false;
    }
    lastElapsed = x;
    return true;
}

double Adsr::runSpan(double index, double end) {
    const double x = index / ticksPerSecond;
    // A note-off still to be acted on caps the batch at the first tick after the release time, so
    // the switch to release lands on the same tick as it would when stepping singly.
    const bool releasePending = released && stage != Release && triggerMode != OneShot;
    const double limit = releasePending && std::isfinite(releaseTime)
                             ? std::min(end, std::max(index + 1.0, firstTickFrom(releaseTime, false)))
                             : end;
    // Ticks that change stage or may trigger the release run through tick() one at a time.
    if ((releasePending && x > releaseTime) || progress >= 1.0 || stage == Sustain) {
        const int before = stage;
        tick(x);
        if (stage == Sustain && before == Sustain && triggerMode == Gated)
            return limit - index; // a held sustain stays as it is until the release
        if (before == Release && stage == Attack)
            return 1.0 + skipWholeLoops(index + 1.0, end);
        return 1.0;
    }
    // Within a stage: its steps add up in closed form until it is full.
    const double step = stepOf(stage);
    const double toFill = ticksToFill(progress, step);
    const double span = std::min(toFill, limit - index);
    progress = span == toFill ? 1.0 : std::min(1.0, progress + span * step);
    return span;
}

double Adsr::skipWholeLoops(double index, double end) const {
    // A looping envelope just began its attack again: whole loops before the end, and
    // before the note-off can end one, change nothing.
    const double loop = stageTicks(Attack) + stageTicks(Decay) + stageTicks(Release);
    const double limit =
        released && std::isfinite(releaseTime) ? std::min(end, firstTickFrom(releaseTime, true)) : end;
    if (!std::isfinite(loop) || limit <= index)
        return 0.0;
    return std::floor((limit - index) / loop) * loop;
}

double Adsr::process(const live::TransportState& now) {
    if (!enabled)
        return output = 1.0;
    setTimeScale(now.getTempo());
    // With the transport stopped, a note that has playing time holds its current level without
    // advancing.
    if (!now.isPlaying() && hasPlayingTime())
        return output = stageValue();
    const double x = note != nullptr ? note->getElapsedTime(now) : 0.0;
    // Negative or non-finite elapsed times, and finished envelopes, give 0.
    if (x < 0.0 || !std::isfinite(x) || finished)
        return output = 0.0;
    // The call whose step finishes the envelope gives the final level, later calls 0.
    return output = advanceTo(x) ? stageValue() : finalLevel;
}

void Adsr::noteOn(int noteVelocity, std::shared_ptr<live::Note> startingNote) {
    note = std::move(startingNote);
    lastElapsed = 0.0;
    velocity = noteVelocity / double(live::Note::fullVelocity);
    if (!enabled) {
        output = 1.0;
        return;
    }
    if (note == nullptr) {
        output = stageValue();
        return;
    }
    // The tempo at the note's start sets the scale before catching up to its elapsed time, which
    // is clamped at 0.
    setTimeScale(note->getTime().getTempo());
    const double x = note->getElapsedTime(note->getTime());
    output = advanceTo(std::max(0.0, x)) ? stageValue() : finalLevel;
}

void Adsr::noteOff(const live::TransportState& now) {
    // Without a note, the transport's own time is used.
    releaseTime = note != nullptr ? note->getElapsedTime(now) : now.getTime();
    released = true;
}

double Adsr::getValue() const {
    const double amount = velocityAmount;
    // A positive amount raises the factor with velocity and a negative one inverts it: amount 0.5
    // with velocity 0.2 gives 0.6, and amount -0.5 gives 0.9.
    const double factor = amount > 0.0 ? velocity * amount + (1.0 - amount)
                                       : (1.0 - velocity) * std::abs(amount) + (1.0 - std::abs(amount));
    return enabled ? factor * output : factor;
}

} // namespace quenlark::foundation
