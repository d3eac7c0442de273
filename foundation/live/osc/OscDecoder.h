#pragma once

#include "foundation/live/osc/OscElement.h"

#include <cstddef>
#include <stdexcept>

namespace quenlark::foundation::live {

// Why a packet could not be decoded.
class OscFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Decodes one OSC 1.0 packet: a message, or (isBundle) the contents of a bundle after its
// "#bundle" marker. Arrays are skipped, the data of every argument type that carries data
// is consumed, and bundles nest at most maxBundleDepth deep. Throws OscFormatError.
OscElement decodeOscPacket(const char* data, std::size_t size, bool isBundle);

// True when the bytes start a bundle: at least 16 bytes beginning with "#bundle" and its zero.
bool isOscBundle(const char* data, std::size_t size);

inline constexpr int maxBundleDepth = 8;

} // namespace quenlark::foundation::live
