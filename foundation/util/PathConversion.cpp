/*
 * Converts between juce::String and std::filesystem::path by way of their UTF-8 bytes.
 */
#include "foundation/util/PathConversion.h"

#include <juce_core/juce_core.h>

namespace quenlark::foundation {

std::filesystem::path toPath(const juce::String& text) {
    const auto utf8 = text.toStdString();
    // Built from a u8string so the bytes are read as UTF-8, not in the narrow native encoding.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

juce::String toJuceString(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    // The byte count is passed, so the length does not rest on a terminating zero.
    return juce::String::fromUTF8(reinterpret_cast<const char*>(utf8.data()), static_cast<int>(utf8.size()));
}

} // namespace quenlark::foundation
