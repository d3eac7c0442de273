/*
 * Maps sender names to shared-memory object names and recognizes those names. Characters that
 * would clash are escaped, and names too long for a file name are hashed.
 */
#include "platform/framesharing/SegmentNames.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace quenlark::platform::framesharing {

namespace {

constexpr std::string_view prefix = "lumatrope-frames.";

std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

std::optional<std::string> segmentNameFor(std::string_view senderName) {
    if (senderName.empty() || senderName.size() > maxSenderNameBytes)
        return std::nullopt;
    std::string result(prefix);
    for (char c : senderName) {
        // A zero byte would cut the name short wherever it is used as a C string.
        if (c == '\0')
            return std::nullopt;
        if (c == '%')
            result += "%25";
        else if (c == '/')
            result += "%2F";
        else if (c == '~')
            result += "%7E";
        else
            result += c;
    }
    // Escaping can triple a character, so even a name within 255 bytes may be too long; such a
    // name falls back to the hash.
    if (result.size() <= NAME_MAX)
        return result;
    char hashed[17];
    std::snprintf(hashed, sizeof hashed, "%016llx", static_cast<unsigned long long>(fnv1a(senderName)));
    // The hashed form holds a bare "~", which escaped names never do, so it cannot equal an
    // escaped name.
    return std::string(prefix) + "~" + hashed;
}

bool isSegmentName(std::string_view objectName) {
    return objectName.size() > prefix.size() && objectName.starts_with(prefix);
}

} // namespace quenlark::platform::framesharing
