#pragma once

#include "foundation/live/model/Chain.h"
#include "foundation/live/model/Track.h"

// The weights mixing uses, each in [0, 1] (a value that is not finite counts as 0).

// A weight as a blend takes it: clamped to [0, 1], 0 when not finite.
float usableWeight(float weight);

// Volume as opacity: 0.85 is unity, so any volume from 0.85 up gives 1.
float volumeOpacity(float volume);

// The opacity of a track's picture: volumeOpacity of its volume when its "linkvolume" is
// on, else 1.
float getTrackOpacity(const quenlark::foundation::live::Track& track);

// The weight of a rack chain: volumeOpacity of its volume when its "linkvolume" is on,
// else 1.
float getChainWeight(const quenlark::foundation::live::Chain& chain);
