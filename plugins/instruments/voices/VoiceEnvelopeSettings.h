#pragma once

// The settings of one voice envelope that new voices receive. Times are beats or seconds,
// as the voice bank's time base says.
struct VoiceEnvelopeSettings {
    float attack = 0.0f;
    float decay = 0.0f;
    float sustainLevel = 1.0f;
    float release = 1.0f;
    float initialLevel = 0.0f;
    float finalLevel = 0.0f;
    float peakLevel = 1.0f;
    int curveShape = 0;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
    int triggerMode = 0;
    float velocityAmount = 1.0f;
    bool enabled = true;
};
