/*
 * Looks media up by file name below the folder the observable value holds. locate tries the
 * recorded path, then a recursive, name-sorted walk of the folder; misses are cached per path with
 * a timestamp, and the cache is emptied whenever the folder differs from the one it was filled
 * for. The most recently constructed instance registers itself for get().
 */
#include "foundation/files/FileSearchPath.h"

#include "foundation/util/PathConversion.h"
#include "foundation/util/TimeSource.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quenlark::foundation {
namespace {

constexpr double missLifetimeSeconds = 2.0;

FileSearchPath* registeredInstance = nullptr;

// Both separators count, so "media\take/clip.mov" gives "clip.mov"; a path with none is its own
// name, and one ending in a separator gives an empty name.
std::string fileNameOf(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::vector<std::filesystem::directory_entry> sortedEntriesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator entry(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        entries.push_back(*entry);
    std::sort(entries.begin(), entries.end(), [](const auto& left, const auto& right) {
        // On POSIX native() compares bytes, so "Zed" sorts before "alpha".
        return left.path().filename().native() < right.path().filename().native();
    });
    return entries;
}

std::optional<std::filesystem::path> findFileNamed(const std::filesystem::path& folder,
                                                   const juce::String& name) {
    for (const auto& entry : sortedEntriesOf(folder)) {
        std::error_code error;
        // Links to folders are never entered, which keeps the walk from looping; a link to a file
        // still matches because is_regular_file follows it.
        if (!entry.is_symlink(error) && entry.is_directory(error)) {
            if (auto found = findFileNamed(entry.path(), name))
                return found;
        } else if (entry.is_regular_file(error) &&
                   name.equalsIgnoreCase(toJuceString(entry.path().filename()))) {
            return entry.path();
        }
    }
    return std::nullopt;
}

} // namespace

FileSearchPath::FileSearchPath() {
    registeredInstance = this;
}

FileSearchPath::~FileSearchPath() {
    if (registeredInstance == this)
        registeredInstance = nullptr;
}

FileSearchPath* FileSearchPath::get() {
    return registeredInstance;
}

std::optional<std::string> FileSearchPath::locate(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;
    const auto name = fileNameOf(path);
    // Without a name or a search folder nothing can match, so both the walk and the cache are
    // skipped.
    if (name.empty() || value.empty())
        return std::nullopt;

    const double now = currentTimeSeconds();
    // Example: after a miss at 10.0 the answer is null without a walk until 12.0, when the folder
    // is walked again.
    if (isRecentMiss(path, now))
        return std::nullopt;
    if (auto found = findFileNamed(value, juce::String::fromUTF8(name.c_str())))
        return found->string();
    rememberMiss(path, now);
    return std::nullopt;
}

bool FileSearchPath::isRecentMiss(const std::string& path, double now) {
    // Misses hold only for the folder they were found in, so all are dropped once the setting
    // changes.
    if (missesFolder != value) {
        recentMisses.clear();
        missesFolder = value;
    }
    const auto miss = recentMisses.find(path);
    return miss != recentMisses.end() && now - miss->second < missLifetimeSeconds;
}

void FileSearchPath::rememberMiss(const std::string& path, double now) {
    // Expired misses are pruned on each new one, so the map holds only those of the last 2
    // seconds.
    std::erase_if(recentMisses, [now](const auto& miss) { return now - miss.second >= missLifetimeSeconds; });
    recentMisses[path] = now;
}

std::string FileSearchPath::toWindowsPath(const std::string& path) {
    auto converted = path;
    std::replace(converted.begin(), converted.end(), '/', '\\');
    // E.g. "/media/clip.mov" becomes "C:\media\clip.mov"; a relative path gets no drive.
    if (converted.starts_with('\\'))
        converted.insert(0, "C:");
    return converted;
}

} // namespace quenlark::foundation
