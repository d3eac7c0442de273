#pragma once

// Engine-wide settings that the application's observers set from the preferences; the
// engine only reads them. Message thread only.

// The blend mode of tracks and rack chains that name none ("defaultBlendMode").
extern int gDefaultBlendMode;
// The stretch mode of clips on tracks that name none ("defaultStretchMode").
extern int gDefaultStretchMode;
// True when "crossfadeMode" is "equalPower": crossfade gains follow the second curve.
extern bool gEqualPowerCrossfade;

// The crossfade curve the engine hands to the track model: 1 for equal power, else 0.
int crossfadeCurveMode();
