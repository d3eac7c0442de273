/*
 * Decides whether each part of the Live set-up is in place by comparing files on disk. The
 * installed control surface and devices are compared with the versions bundled with the
 * application. The demo project only has to exist as a folder, and Live's preferences are searched
 * for the control-surface pattern. A missing file reads as empty text instead of failing, but the
 * User Library lookups behind the installed paths can still throw. isLiveSetupNeeded combines all
 * the checks.
 */
#include "foundation/livesetup/SetupChecks.h"

#include "foundation/live/Connection.h"
#include "foundation/livesetup/BundledContent.h"
#include "foundation/livesetup/RunningLive.h"
#include "foundation/livesetup/UserLibrary.h"
#include "foundation/util/Versions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quenlark::foundation {

namespace {

// Two zero bytes, then "Quenlark" in UTF-16 little-endian.
constexpr std::array<char, 18> selectedControlSurfacePattern{0, 0,   'Q', 0,   'u', 0,   'e', 0,   'n',
                                                             0, 'l', 0,   'a', 0,   'r', 0,   'k', 0};

// The whole file as it is stored; empty when it is missing.
std::string readWholeFile(const std::filesystem::path& file) {
    // A stream that did not open yields no characters, so a missing file becomes an empty string.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The leading number of a text as atoi reads it, held to the range of int.
int readLeadingNumber(const std::string& text) {
    errno = 0;
    // Reading stops at the first non-digit: "12\n" reads 12, and text with no leading digits reads
    // 0.
    const long number = std::strtol(text.c_str(), nullptr, 10);
    // strtol returns a long, which can be wider than int, so the result is clamped before the
    // cast.
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload returns false instead of throwing when the path cannot be examined.
    return std::filesystem::exists(path, error);
}

} // namespace

bool isControlSurfaceSelected(const LiveApp& app) {
    // The file is compared as raw bytes, zeros included, and is never decoded as text.
    const auto preferences = readWholeFile(getLivePreferencesFile(app));
    return std::search(preferences.begin(), preferences.end(), selectedControlSurfacePattern.begin(),
                       selectedControlSurfacePattern.end()) != preferences.end();
}

bool isResourceControlSurfaceCompatible() {
    // The comparison is exact, so any extra character in the bundled file, such as a trailing
    // newline, makes the versions differ.
    return readWholeFile(getResourceControlSurfaceDirectory() / "version") == Connection::getVersion();
}

bool isControlSurfaceUpToDate(const LiveApp& app) {
    const auto required = Connection::getVersion();
    const auto installed = readWholeFile(getControlSurfaceDirectory(app) / "version");
    // Both conditions must hold, so an installed version with a different major version fails even
    // if it is newer.
    return isSameMajorVersion(required, installed) && isVersionAtLeast(required, installed);
}

bool isDemoProjectInstalled(const LiveApp& app) {
    std::error_code error;
    return std::filesystem::is_directory(getDemoProjectDirectory(app), error);
}

bool arePluginsUpToDate(const LiveApp& app) {
    const auto bundledVersionFile = getResourcePluginsDirectory() / ".version";
    // A missing bundled version file throws, whereas a missing installed one below only returns
    // false.
    if (!pathExists(bundledVersionFile))
        throw std::runtime_error("The bundled Plugins do not have a version file");
    const auto installed = getPluginsDirectory(app);
    const auto installedVersionFile = installed / ".version";
    // If either the folder or its version file is missing, the devices count as not installed, so
    // set-up is needed.
    if (!pathExists(installed) || !pathExists(installedVersionFile))
        return false;
    // Only the leading numbers are compared, so "7" and "7\n" match.
    return readLeadingNumber(readWholeFile(installedVersionFile)) ==
           readLeadingNumber(readWholeFile(bundledVersionFile));
}

bool isLiveSetupNeeded(const LiveApp& app) {
    // Evaluation stops at the first failing check, so Preferences.cfg is read only when every
    // earlier check passes. An exception from any check reaches the caller.
    return !(arePluginsUpToDate(app) && isDemoProjectInstalled(app) && isControlSurfaceUpToDate(app) &&
             isControlSurfaceSelected(app));
}

} // namespace quenlark::foundation
