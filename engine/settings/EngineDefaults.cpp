/*
 * Holds the engine-wide defaults as plain globals, each starting at zero or off.
 */
#include "engine/settings/EngineDefaults.h"

int gDefaultBlendMode = 0;
int gDefaultStretchMode = 0;
bool gEqualPowerCrossfade = false;

int crossfadeCurveMode() {
    return gEqualPowerCrossfade ? 1 : 0;
}
