#pragma once

#include <string>

namespace quenlark::foundation {

// One release listed in an update feed (an appcast: RSS with Sparkle's extensions).
struct AppcastItem {
    // "sparkle:version", what releases are compared by (the build number, or the version).
    std::string version;
    // "sparkle:shortVersionString", the version as users read it; `version` when absent.
    std::string displayVersion;
    // Where to read about the release: the item's link, its release notes, or its download.
    std::string link;
};

// The newest release of an appcast: the item with the greatest readable version, taken
// from the item's "sparkle:version" element or its enclosure's attribute. Throws
// std::runtime_error when the text is not an appcast or lists no readable version.
AppcastItem newestAppcastItem(const std::string& text);

} // namespace quenlark::foundation
