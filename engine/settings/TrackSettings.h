#pragma once

#include "engine/blend/BlendMode.h"
#include "engine/blend/StretchRect.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/Chain.h"
#include "foundation/live/model/DeviceParam.h"
#include "foundation/live/model/Track.h"

#include <memory>

// The settings of a track or rack chain, read from the chain's properties device: the
// first active device of the properties role. Each setting is the first parameter of that
// device with its name, value at index 0; without a properties device, a parameter or a
// chain at all, the default applies.
class TrackSettings {
  public:
    using Chain = quenlark::foundation::live::Chain;
    using Track = quenlark::foundation::live::Track;

    explicit TrackSettings(const Chain* chain);
    explicit TrackSettings(const Track& track) : TrackSettings(track.getChain().get()) {}

    // Volume scales opacity and mix weights ("linkvolume", default on).
    bool linkVolume() const;
    // 32-bit float buffers and taps ("use32bitfbos", default off).
    bool use32BitFbos() const;
    // Contributes nothing to any mix ("mutevideo", default off).
    bool muteVideo() const;
    // Live's output and input routings are followed ("followroutings", default on).
    bool followRoutings() const;
    // How a return weighs the sends it receives ("returnsendtype", default 1: by crossfade
    // and volume; any other value: by the send level only).
    int returnSendType() const;
    // How the track or chain is mixed into its destination ("blendmode", default
    // gDefaultBlendMode).
    quenlark::lumatrope::BlendMode blendMode() const;
    // How clips are fitted ("stretchmode", default gDefaultStretchMode).
    StretchMode stretchMode() const;
    // Clip rotation in quarter turns ("quarterTurns", default 0); properties devices from
    // version 3 on store it 2 higher.
    int quarterTurns() const;
    // Clip time shift in seconds ("timeoffset" in milliseconds, default 0; a value that
    // is not finite reads as 0).
    float timeOffsetSeconds() const;

  private:
    const quenlark::foundation::live::DeviceParam* find(const char* name) const;
    bool flag(const char* name, bool defaultValue) const;

    const Chain* chain;
    std::shared_ptr<quenlark::foundation::live::AbletonDeviceRepresentation> properties;
};
