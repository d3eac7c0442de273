#include "foundation/live/model/Adsr.h"

#include "foundation/util/Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quenlark::foundation {

void Adsr::setAttack(double time) {
    attack = time;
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
    const double scale = timeInSeconds ? 1.0 : 60.0 / static_cast<double>(tempo);
    if (scale == timeScale)
        return;
    timeScale = scale;
    attackScaled = attack * scale;
    decayScaled = decay * scale;
    releaseScaled = release * scale;
}

double Adsr::stepOf(int forStage) const {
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
    if (released && x > releaseTime && stage != Release && triggerMode != OneShot) {
        releaseStartLevel = stageValue();
        stage = Release;
        progress = stepOf(Release);
        return;
    }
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
        if (triggerMode != Looping || (released && x >= releaseTime))
            finished = true;
        else
            stage = Attack;
        break;
    default:
        break;
    }
}

bool Adsr::advanceTo(double x) {
    const auto first = static_cast<int64_t>(std::floor(lastElapsed * ticksPerSecond));
    const auto end = static_cast<int64_t>(std::floor(x * ticksPerSecond));
    for (int64_t index = first; index < end; ++index) {
        tick(static_cast<double>(index) / ticksPerSecond);
        if (finished)
            return false;
    }
    lastElapsed = x;
    return true;
}

double Adsr::process(const live::TransportState& now) {
    if (!enabled)
        return output = 1.0;
    setTimeScale(now.getTempo());
    if (!now.isPlaying() && hasPlayingTime())
        return output = stageValue();
    const double x = note != nullptr ? note->getElapsedTime(now) : 0.0;
    if (x < 0.0 || !std::isfinite(x) || finished)
        return output = 0.0;
    // The call whose step finishes the envelope gives the final level, later calls 0.
    return output = advanceTo(x) ? stageValue() : finalLevel;
}

void Adsr::noteOn(int noteVelocity, std::shared_ptr<live::Note> startingNote) {
    note = std::move(startingNote);
    lastElapsed = 0.0;
    velocity = noteVelocity / 127.0;
    if (!enabled) {
        output = 1.0;
        return;
    }
    if (note == nullptr) {
        output = stageValue();
        return;
    }
    setTimeScale(note->getTime().getTempo());
    const double x = note->getElapsedTime(note->getTime());
    output = advanceTo(std::max(0.0, x)) ? stageValue() : finalLevel;
}

void Adsr::noteOff(const live::TransportState& now) {
    releaseTime = note != nullptr ? note->getElapsedTime(now) : now.getTime();
    released = true;
}

double Adsr::getValue() const {
    const double amount = velocityAmount;
    const double factor = amount > 0.0 ? velocity * amount + (1.0 - amount)
                                       : (1.0 - velocity) * std::abs(amount) + (1.0 - std::abs(amount));
    return enabled ? factor * output : factor;
}

} // namespace quenlark::foundation
