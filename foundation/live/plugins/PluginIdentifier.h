#pragma once

#include "foundation/util/Symbol.h"

#include <cstdint>
#include <functional>

namespace quenlark::foundation {

// The registry key of a plug-in class: a device class name and a version. The 64-bit
// value serves as the hash; two identifiers are equal only when class and version are
// equal, so a hash collision never hands one class's devices to another's factory.
class PluginIdentifier {
  public:
    PluginIdentifier(Symbol className, std::int32_t version);

    std::uint64_t getValue() const { return value; }
    Symbol getClassName() const { return className; }
    std::int32_t getVersion() const { return version; }

    bool operator==(const PluginIdentifier& other) const {
        return value == other.value && className == other.className && version == other.version;
    }
    bool operator!=(const PluginIdentifier& other) const { return !(*this == other); }

  private:
    std::uint64_t value;
    Symbol className;
    std::int32_t version;
};

} // namespace quenlark::foundation

template <>
struct std::hash<quenlark::foundation::PluginIdentifier> {
    std::size_t operator()(const quenlark::foundation::PluginIdentifier& identifier) const noexcept {
        return static_cast<std::size_t>(identifier.getValue());
    }
};
