/*
 * Maps Windows paths into a Wine prefix. A drive letter becomes a dosdevices link inside the
 * prefix. The folder names below the drive are added after "." and ".." are resolved as text. The
 * roaming application-data folder is found under drive_c/users.
 */
#include "platform/live/WinePaths.h"

#include <cctype>
#include <system_error>
#include <vector>

namespace quenlark::platform::live {

namespace {

bool isDrivePath(const std::string& path) {
    // Accepts "C:" or a drive followed by a separator; a drive-relative path such as "C:foo" is
    // rejected.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

// The folder names below the drive's root, with "." dropped and ".." taking back one name.
std::vector<std::string> folderNames(const std::string& pathBelowDrive) {
    std::vector<std::string> names;
    std::string name;
    const auto finishName = [&] {
        if (name == "..") {
            // A ".." at the top is dropped: "\..\a" gives {"a"}.
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        name.clear();
    };
    for (const char character : pathBelowDrive) {
        if (character == '\\' || character == '/')
            finishName();
        else
            name += character;
    }
    finishName();
    return names;
}

} // namespace

std::filesystem::path mapWindowsPath(const std::filesystem::path& prefix, const std::string& windowsPath) {
    // A path that already starts with "/" is taken as a path of this system and returned
    // unchanged.
    if (!windowsPath.empty() && windowsPath.front() == '/')
        return windowsPath;
    if (!isDrivePath(windowsPath))
        return {};
    // The drive letter is lowercased to name its link: "D:\Music\..\x" maps to
    // prefix/dosdevices/d:/x.
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    auto path = prefix / "dosdevices" / (std::string(1, drive) + ":");
    for (const auto& name : folderNames(windowsPath.substr(2)))
        path /= name;
    return path;
}

std::filesystem::path getRoamingDirectory(const std::filesystem::path& prefix, const std::string& user) {
    const auto userFolder = prefix / "drive_c" / "users" / user;
    const auto roaming = userFolder / "AppData" / "Roaming";
    const auto older = userFolder / "Application Data";
    std::error_code error;
    // The newer AppData\Roaming folder wins unless only the older folder exists; when neither
    // exists, the roaming path is returned. The error_code forms keep missing folders from
    // throwing.
    if (!std::filesystem::is_directory(roaming, error) && std::filesystem::is_directory(older, error))
        return older;
    return roaming;
}

} // namespace quenlark::platform::live
