#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quenlark::platform::live {

// The ProductVersion text of a Windows program file (PE32 or PE32+): its version resource's
// first translation names the string table the text is taken from. Nothing when the file is
// not such a program, has no version resource, or its resource is malformed.
std::optional<std::string> readProductVersion(const std::filesystem::path& programFile);

} // namespace quenlark::platform::live
