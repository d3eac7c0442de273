#pragma once

#include <filesystem>
#include <string>

namespace quenlark::platform::live {

// The path of this system that a Windows path names inside a Wine prefix. A drive path
// ("C:\Users\x" or "c:/Users/x") goes through the prefix's "dosdevices" link of its drive;
// "." and ".." are resolved as Windows does, never above the drive's root. A path that
// already starts with "/" is a path of this system and stays. Anything else (a relative path,
// a network path) names no place here and gives an empty path.
std::filesystem::path mapWindowsPath(const std::filesystem::path& prefix, const std::string& windowsPath);

// The roaming application-data folder of a user inside a Wine prefix
// ("drive_c/users/<user>/AppData/Roaming"; older prefixes keep "Application Data").
std::filesystem::path getRoamingDirectory(const std::filesystem::path& prefix, const std::string& user);

} // namespace quenlark::platform::live
