/*
 * Computes the hash once, at construction, by folding the class name's symbol hash and then the
 * version's little-endian FNV-1a hash into a zero seed.
 */
#include "foundation/live/plugins/PluginIdentifier.h"

#include "foundation/live/plugins/KeyHashing.h"

namespace quenlark::foundation {

PluginIdentifier::PluginIdentifier(Symbol name, std::int32_t classVersion)
    : value(hashCombine(hashCombine(0, std::hash<Symbol>{}(name)), fnv1a64LittleEndian(classVersion))),
      className(name), version(classVersion) {}

} // namespace quenlark::foundation
