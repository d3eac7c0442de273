#pragma once

#include "ui/application/ApplicationInfo.h"

#include <filesystem>
#include <string>

namespace quenlark::lumatrope {

// The program's name, version and build, and the source revision it was built from.
inline constexpr const char* productName = "Lumatrope";
inline constexpr const char* productVersion = "2.1.9";
inline constexpr int productBuild = 293;
inline constexpr const char* productRevision = "05477aeda";

// {"Lumatrope", 2, 1, 9, 293}: the version text split at its dots, each part read as far as
// it has digits.
foundation::ApplicationInfo productInfo();

// "2.1.9.293": the version and the build, as crash reports name the release.
std::string fullVersion();

// Where the installer puts the devices and the demo set in Live's User Library, relative
// to it: "Lumatrope/2.1 Devices" and "Lumatrope/2.1 Demo Project" for version 2.1.
std::filesystem::path installedDevicesFolder(const foundation::ApplicationInfo& info);
std::filesystem::path installedDemoProjectFolder(const foundation::ApplicationInfo& info);

} // namespace quenlark::lumatrope
