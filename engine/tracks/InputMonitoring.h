#pragma once

#include "foundation/live/model/Track.h"

// Whether an audio track shows its monitored input rather than its clip: monitoring "in"
// (0) always, "auto" (1) while the track is armed and no clip plays, "off" (2) never.
bool monitorsInput(const quenlark::foundation::live::Track& track, bool clipPlaying);
