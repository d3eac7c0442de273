/*
 * Sorts a path by its extension against fixed, case-sensitive sets.
 */
#include "media/assets/MediaFileTypes.h"

#include <filesystem>
#include <set>

namespace quenlark::lumatrope {

namespace {

bool hasExtensionIn(const std::string& path, const std::set<std::string>& extensions) {
    // extension() keeps the dot and takes only the last one, so "clip.backup.PNG" is tested as
    // ".PNG".
    return extensions.contains(std::filesystem::path(path).extension().string());
}

} // namespace

bool isImageFile(const std::string& path) {
    static const std::set<std::string> extensions{".jpg", ".JPG", ".png", ".PNG", ".jpeg", ".JPEG"};
    return hasExtensionIn(path, extensions);
}

bool isSvgFile(const std::string& path) {
    static const std::set<std::string> extensions{".svg", ".SVG"};
    return hasExtensionIn(path, extensions);
}

} // namespace quenlark::lumatrope
