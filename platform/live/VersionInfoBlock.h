#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::platform::live {

// A text of a Windows version resource (the bytes of a VS_VERSIONINFO block): the value of
// `name` in the string table that the first entry of "VarFileInfo\Translation" names, as
// UTF-8. Nothing when the translation, the table or the value is missing or the bytes are
// malformed.
std::optional<std::string> findVersionString(const std::vector<std::uint8_t>& resource,
                                             const std::string& name);

} // namespace quenlark::platform::live
