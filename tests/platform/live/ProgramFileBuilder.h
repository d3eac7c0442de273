#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::platform::live::testing {

using Bytes = std::vector<std::uint8_t>;

// The version resource of a program: string tables (a key such as "040904B0" with name and
// value pairs) and the translations listed in "VarFileInfo".
struct VersionResourceContent {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> stringTables;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations; // language, code page
};

Bytes buildVersionResource(const VersionResourceContent& content);

// A minimal 64-bit Windows program file whose only section holds a resource tree with one
// version resource (type 16, name 1, language 0x409).
Bytes buildProgramFile(const Bytes& versionResource);

void writeBytes(const std::filesystem::path& file, const Bytes& bytes);

} // namespace quenlark::platform::live::testing
