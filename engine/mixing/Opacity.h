#pragma once

#include "foundation/live/model/Chain.h"
#include "foundation/live/model/Track.h"

// The weights mixing uses, each in [0, 1] (a value that is not finite counts as 0, as
// usableWeight in engine/blend makes it).

// Volume as opacity: unityVolume (0.85) gives 1, and so does any volume above it.
float volumeOpacity(float volume);

// The opacity of a track's picture: volumeOpacity of its volume when its "linkvolume" is
// on, else 1.
float getTrackOpacity(const quenlark::foundation::live::Track& track);

// The weight of a rack chain: volumeOpacity of its volume when its "linkvolume" is on,
// else 1.
float getChainWeight(const quenlark::foundation::live::Chain& chain);
