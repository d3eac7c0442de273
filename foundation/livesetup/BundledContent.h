#pragma once

#include <filesystem>

namespace quenlark::foundation {

// The Live-side content that ships in the resources folder.
std::filesystem::path getResourceControlSurfaceDirectory();
std::filesystem::path getResourceDemoProjectDirectory();
std::filesystem::path getResourcePluginsDirectory();

// The product's folders inside the User Library, named from the application's major and
// minor version: "Lumatrope/<major>.<minor> Devices" and "Lumatrope/<major>.<minor> Demo Project".
std::filesystem::path getInstalledDevicesFolder();
std::filesystem::path getInstalledDemoProjectFolder();
// Set once by the application from its version at start-up.
void setInstalledContentVersion(int major, int minor);

} // namespace quenlark::foundation
