#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace quenlark::foundation::testing {

// Writes the file with a write time later than any it had, so that a watcher polling write
// times sees the change even within the file system's time resolution.
inline void writeNewerFile(const std::filesystem::path& file, const std::string& text) {
    const bool existed = std::filesystem::exists(file);
    const auto before = existed ? std::filesystem::last_write_time(file) : std::filesystem::file_time_type{};
    std::ofstream(file) << text;
    if (existed)
        std::filesystem::last_write_time(file, before + std::chrono::seconds(2));
}

} // namespace quenlark::foundation::testing
