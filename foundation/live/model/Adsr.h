#pragma once

#include "foundation/live/model/Note.h"
#include "foundation/live/model/TransportState.h"

#include <memory>

namespace quenlark::foundation {

// The three stage times of an envelope in both units, and which of them count.
struct AdsrSettings {
    bool timeInSeconds = false;
    float attackBeats = 0.0f, decayBeats = 0.0f, releaseBeats = 0.0f;
    float attackSeconds = 0.0f, decaySeconds = 0.0f, releaseSeconds = 0.0f;
};
using AdsrTimes = AdsrSettings;

// The envelope of one sounding voice: attack, decay, sustain and release, stepped 240 times
// a second of the note's elapsed time. Times are in seconds or in beats of the current tempo.
class Adsr {
  public:
    enum Stage { Attack = 0, Decay = 1, Sustain = 2, Release = 3 };
    // 0 gated (sustain until note-off), 1 one-shot (note-off ignored), 2 looping until note-off.
    enum TriggerMode { Gated = 0, OneShot = 1, Looping = 2 };
    static constexpr double ticksPerSecond = 240.0;
    // Elapsed times are taken up to this (over 30,000 years), where tick counts are still
    // exact in a double.
    static constexpr double maxElapsedSeconds = 1e12;

    void setAttack(double time);
    void setDecay(double time);
    void setRelease(double time);
    void setTimes(const AdsrSettings& settings);
    void setSustainLevel(double level) { sustainLevel = level; }
    void setInitialLevel(double level) { initialLevel = level; }
    void setPeakLevel(double level) { peakLevel = level; }
    void setFinalLevel(double level) { finalLevel = level; }
    void setAttackCurve(double skew) { attackCurve = skew; }
    void setDecayCurve(double skew) { decayCurve = skew; }
    void setReleaseCurve(double skew) { releaseCurve = skew; }
    // 0 skewed curves, anything else skewed sine curves.
    void setCurveShape(int shape) { curveShape = shape; }
    void setVelocityAmount(double amount) { velocityAmount = amount; }
    void setEnabled(bool on) { enabled = on; }
    // Takes effect at the next advance.
    void setTimeInSeconds(bool seconds) { timeInSeconds = seconds; }
    // Ignored once the envelope is released.
    void setTriggerMode(int mode);

    // Starts the envelope for a note (each note gets an envelope of its own).
    void noteOn(int noteVelocity, std::shared_ptr<live::Note> startingNote);
    // The release starts at the first step after the note's elapsed time at `now`.
    void noteOff(const live::TransportState& now);
    // Advances to the note's elapsed time at `now`; returns the stage output.
    double process(const live::TransportState& now);
    // The last output scaled by the velocity, without advancing.
    double getValue() const;

    bool isEnabled() const { return enabled; }
    bool isFinished() const { return finished; }
    bool hasPlayingTime() const { return note != nullptr && note->hasPlayingTime(); }
    int getStage() const { return stage; }

  private:
    void setTimeScale(float tempo);
    double stepOf(int forStage) const;
    double stageValue() const;
    double curve(double from, double to, double skew) const;
    // Runs the steps from the last elapsed time up to x; false when the envelope finished.
    // Stretches of steps that only add up run in closed form, so a long catch-up is cheap.
    bool advanceTo(double x);
    // Runs the ticks from `index` on that behave alike (at least one, ending before `end`),
    // as tick() one by one would; returns how many.
    double runSpan(double index, double end);
    // The ticks of whole attack-decay-release loops from `index` that end before `end` and
    // before the release.
    double skipWholeLoops(double index, double end) const;
    // The steps that take a stage from `from` to full, and the ticks a stage lasts.
    static double ticksToFill(double from, double step);
    double stageTicks(int forStage) const;
    void tick(double x);
    void endStage(double x);

    bool timeInSeconds = false;
    bool enabled = true;
    double velocityAmount = 1.0;
    double attack = 0.0, decay = 0.0;
    double sustainLevel = 1.0;
    double release = 0.0;
    double attackScaled = 0.0, decayScaled = 0.0, releaseScaled = 0.0;
    double velocity = 1.0;
    double releaseStartLevel = 0.0;
    double initialLevel = 0.0;
    double peakLevel = 1.0;
    double finalLevel = 0.0;
    double attackCurve = 0.0, decayCurve = 0.0, releaseCurve = 0.0;
    double releaseTime = 0.0;
    bool released = false;
    bool finished = false;
    int triggerMode = Gated;
    int curveShape = 0;
    int stage = Attack;
    double output = 0.0;
    double timeScale = 1.0;
    double progress = 0.0;
    double lastElapsed = 0.0;
    std::shared_ptr<live::Note> note;
};

} // namespace quenlark::foundation
