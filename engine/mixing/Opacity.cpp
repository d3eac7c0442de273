/*
 * Turns a track's or rack chain's volume into a mixing weight when its settings link volume: the
 * volume is divided by unity volume and passed through usableWeight. An unlinked track or chain
 * always weighs 1.
 */
#include "engine/mixing/Opacity.h"

#include "engine/blend/BlendWeight.h"
#include "engine/settings/TrackSettings.h"
#include "foundation/live/model/Volume.h"

float volumeOpacity(float volume) {
    return quenlark::lumatrope::usableWeight(volume / quenlark::foundation::live::unityVolume);
}

float getTrackOpacity(const quenlark::foundation::live::Track& track) {
    return TrackSettings(track).linkVolume() ? volumeOpacity(track.getVolume()) : 1.0f;
}

float getChainWeight(const quenlark::foundation::live::Chain& chain) {
    return TrackSettings(&chain).linkVolume() ? volumeOpacity(chain.getVolume()) : 1.0f;
}
