/*
 * Helpers for sidechain inputs: they turn a device parameter into the track tap to read, and look
 * up the rendered image of an input, with a fallback.
 */
#include "plugins/effects/common/Sidechain.h"

#include <cstdint>

using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;
using quenlark::lumatrope::Fbo;

Symbol postFxTap() {
    static const Symbol tap("Post FX");
    return tap;
}

TrackOutputKey sidechainKeyFromParam(const quenlark::foundation::live::DeviceParam& parameter,
                                     Symbol defaultTap) {
    const int trackId = parameter.getInt(0, 0);
    // A track id of 0 or less yields a default-constructed key, which names no source.
    if (trackId <= 0)
        return {};
    return {static_cast<std::uint64_t>(trackId), parameter.getSymbol(1, defaultTap)};
}

std::shared_ptr<Fbo> getSidechainTexture(const SidechainTextures& sidechains, Symbol inputName,
                                         const std::shared_ptr<Fbo>& fallback) {
    const auto input = sidechains.find(inputName);
    // An input that is registered but holds no image counts as missing.
    if (input == sidechains.end() || input->second == nullptr)
        return fallback;
    return input->second;
}
