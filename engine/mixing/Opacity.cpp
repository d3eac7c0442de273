#include "engine/mixing/Opacity.h"

#include "engine/settings/TrackSettings.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float unityVolume = 0.85f;
}

float usableWeight(float weight) {
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

float volumeOpacity(float volume) {
    return usableWeight(volume / unityVolume);
}

float getTrackOpacity(const quenlark::foundation::live::Track& track) {
    return TrackSettings(track).linkVolume() ? volumeOpacity(track.getVolume()) : 1.0f;
}

float getChainWeight(const quenlark::foundation::live::Chain& chain) {
    return TrackSettings(&chain).linkVolume() ? volumeOpacity(chain.getVolume()) : 1.0f;
}
