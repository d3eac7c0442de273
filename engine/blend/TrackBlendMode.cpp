/*
 * Reads a chain's blend mode from its properties device, or falls back to the default.
 */
#include "engine/blend/TrackBlendMode.h"

#include "foundation/live/model/AbletonDeviceRepresentation.h"

namespace quenlark::lumatrope {

BlendMode getTrackBlendMode(const foundation::live::Chain* chain, BlendMode defaultMode) {
    static const foundation::Symbol blendmode("blendmode"), empty("empty");
    const auto properties = chain != nullptr ? chain->getPropertiesDevice() : nullptr;
    if (!properties)
        return defaultMode;
    for (const auto& param : properties->getParams()) {
        if (param->getName() != blendmode)
            continue;
        // A matching parameter whose first symbol names no mode is passed over, and the scan goes
        // on to the next.
        if (auto mode = blendModeNamed(param->getSymbol(0, empty)))
            return *mode;
    }
    return defaultMode;
}

} // namespace quenlark::lumatrope
