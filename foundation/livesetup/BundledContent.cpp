/*
 * Resolves the bundled resource folders under the resources directory, and names the installed
 * folders from a version text held in one function-local static. Paths are built at call time, so
 * calls made before setInstalledContentVersion use the default version and later calls use the set
 * one.
 */
#include "foundation/livesetup/BundledContent.h"

#include "foundation/files/ResourceProvider.h"

#include <fmt/format.h>

namespace quenlark::foundation {

namespace {

// The application's version that names the installed folders: 2.1 unless it says otherwise.
std::string& contentVersion() {
    // A function-local static gives every caller the same text and lets setInstalledContentVersion
    // replace it in place.
    static std::string version = "2.1";
    return version;
}

} // namespace

std::filesystem::path getResourceControlSurfaceDirectory() {
    return getResourcesDirectory() / "Control Surface";
}

std::filesystem::path getResourceDemoProjectDirectory() {
    return getResourcesDirectory() / "Demo Project";
}

std::filesystem::path getResourcePluginsDirectory() {
    return getResourcesDirectory() / "Plugins";
}

std::filesystem::path getInstalledDevicesFolder() {
    return std::filesystem::path("Lumatrope") / fmt::format("{} Devices", contentVersion());
}

std::filesystem::path getInstalledDemoProjectFolder() {
    return std::filesystem::path("Lumatrope") / fmt::format("{} Demo Project", contentVersion());
}

void setInstalledContentVersion(int major, int minor) {
    // Only major and minor are kept: (3, 0) gives "3.0", so the devices folder becomes "3.0
    // Devices".
    contentVersion() = fmt::format("{}.{}", major, minor);
}

} // namespace quenlark::foundation
