#include "foundation/livesetup/BundledContent.h"

#include "foundation/util/Program.h"

#include <fmt/format.h>

namespace quenlark::foundation {

namespace {

std::filesystem::path& overriddenResources() {
    static std::filesystem::path folder;
    return folder;
}

// The application's version that names the installed folders: 2.1 unless it says otherwise.
std::string& contentVersion() {
    static std::string version = "2.1";
    return version;
}

} // namespace

std::filesystem::path getBundledResourcesDirectory() {
    if (!overriddenResources().empty())
        return overriddenResources();
    return (getExecutablePath() / ".." / "Resources").lexically_normal();
}

void setBundledResourcesDirectory(const std::filesystem::path& folder) {
    overriddenResources() = folder;
}

std::filesystem::path getResourceControlSurfaceDirectory() {
    return getBundledResourcesDirectory() / "Control Surface";
}

std::filesystem::path getResourceDemoProjectDirectory() {
    return getBundledResourcesDirectory() / "Demo Project";
}

std::filesystem::path getResourcePluginsDirectory() {
    return getBundledResourcesDirectory() / "Plugins";
}

std::filesystem::path getInstalledDevicesFolder() {
    return std::filesystem::path("Lumatrope") / fmt::format("{} Devices", contentVersion());
}

std::filesystem::path getInstalledDemoProjectFolder() {
    return std::filesystem::path("Lumatrope") / fmt::format("{} Demo Project", contentVersion());
}

void setInstalledContentVersion(int major, int minor) {
    contentVersion() = fmt::format("{}.{}", major, minor);
}

} // namespace quenlark::foundation
