/*
 * Reads a track's or chain's settings by looking up named parameters on the chain's properties
 * device, with a fresh linear search on every getter call. Flags compare the integer value with 1.
 * The blend mode is handed to getTrackBlendMode along with the global default. quarterTurns and
 * timeOffsetSeconds normalise their raw values before returning them.
 */
#include "engine/settings/TrackSettings.h"

#include "engine/blend/TrackBlendMode.h"
#include "engine/settings/EngineDefaults.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include <cmath>
#include <cstdint>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::lumatrope::BlendMode;

TrackSettings::TrackSettings(const Chain* settingsChain)
    : chain(settingsChain),
      properties(settingsChain != nullptr ? settingsChain->getPropertiesDevice() : nullptr) {}

const DeviceParam* TrackSettings::find(const char* name) const {
    if (!properties)
        return nullptr;
    const Symbol wanted(name);
    for (const auto& parameter : properties->getParams())
        if (parameter->getName() == wanted)
            return parameter.get();
    return nullptr;
}

bool TrackSettings::flag(const char* name, bool defaultValue) const {
    const auto* parameter = find(name);
    // Any value other than 1 reads false, so 2 turns linkvolume off. The default is also passed to
    // getInt for the case where index 0 is missing.
    return parameter != nullptr ? parameter->getInt(0, defaultValue ? 1 : 0) == 1 : defaultValue;
}

bool TrackSettings::linkVolume() const {
    return flag("linkvolume", true);
}

bool TrackSettings::use32BitFbos() const {
    return flag("use32bitfbos", false);
}

bool TrackSettings::muteVideo() const {
    return flag("mutevideo", false);
}

bool TrackSettings::followRoutings() const {
    return flag("followroutings", true);
}

int TrackSettings::returnSendType() const {
    const auto* parameter = find("returnsendtype");
    return parameter != nullptr ? parameter->getInt(0, 1) : 1;
}

BlendMode TrackSettings::blendMode() const {
    return quenlark::lumatrope::getTrackBlendMode(chain, BlendMode(gDefaultBlendMode));
}

StretchMode TrackSettings::stretchMode() const {
    const auto* parameter = find("stretchmode");
    return StretchMode(parameter != nullptr ? parameter->getInt(0, gDefaultStretchMode)
                                            : gDefaultStretchMode);
}

int TrackSettings::quarterTurns() const {
    const auto* parameter = find("quarterTurns");
    if (parameter == nullptr)
        return 0;
    // Widened first: a peer may send the lowest int.
    std::int64_t turns = parameter->getInt(0, 0);
    // properties is non-null here because find located a parameter on it. On version 3 and later a
    // stored 2 becomes 0 (no rotation), and a stored 7 becomes 5, which then reduces to 1.
    if (properties->getVersion() >= 3)
        turns -= 2;
    // Only the turn modulo 4 matters to the rotation; keep 0 apart, it means no rotation.
    if (turns == 0)
        return 0;
    // The double modulo maps negatives into 0..3: -1 gives ((-1 % 4) + 4) % 4 = 3. A nonzero
    // multiple of 4, such as 8, reduces to 0 and is returned as 4, a full turn.
    const auto reduced = static_cast<int>(((turns % 4) + 4) % 4);
    return reduced == 0 ? 4 : reduced;
}

float TrackSettings::timeOffsetSeconds() const {
    const auto* parameter = find("timeoffset");
    const float milliseconds = parameter != nullptr ? parameter->getFloat(0, 0.0f) : 0.0f;
    // For example, 1500 ms gives 1.5 s, and NaN or infinity give 0.
    return std::isfinite(milliseconds) ? milliseconds / 1000.0f : 0.0f;
}
