#pragma once

#include <filesystem>

namespace juce {
class String;
}

namespace quenlark::foundation {

// Conversions between JUCE's text and file-system paths, always through UTF-8.
std::filesystem::path toPath(const juce::String& text);
juce::String toJuceString(const std::filesystem::path& path);

} // namespace quenlark::foundation
