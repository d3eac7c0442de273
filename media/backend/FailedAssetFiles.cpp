/*
 * Keeps a map from each path to the stamp and time of its last failure. holds() drops an entry
 * once it has expired, or once the file now found for the path has another stamp, so the next
 * attempt goes ahead. remember() first sweeps out every expired entry, which keeps the map small.
 * It then stores only paths that can be stamped.
 */
#include "media/backend/FailedAssetFiles.h"

#include "foundation/util/TimeSource.h"
#include "media/assets/LocateMediaFile.h"

namespace quenlark::lumatrope {

bool FailedAssetFiles::holds(const std::string& path) {
    const auto found = failures.find(path);
    if (found == failures.end())
        return false;
    // The stamp is taken fresh on each check, so a replaced or rewritten file is retried at once.
    // A missing stamp compares unequal, which also lets it through.
    if (!expired(found->second, foundation::currentTimeSeconds()) && stampOf(path) == found->second.stamp)
        return true;
    failures.erase(found);
    return false;
}

void FailedAssetFiles::remember(const std::string& path) {
    const double now = foundation::currentTimeSeconds();
    std::erase_if(failures, [now](const auto& entry) { return expired(entry.second, now); });
    if (auto stamp = stampOf(path))
        failures[path] = Failure{std::move(*stamp), now};
}

std::optional<FailedAssetFiles::FileStamp> FailedAssetFiles::stampOf(const std::string& path) {
    auto found = locateMediaFile(path);
    if (!found)
        return std::nullopt;
    std::error_code error;
    FileStamp stamp{std::move(*found), 0, {}};
    // Any filesystem error gives no stamp at all rather than a partial one.
    stamp.size = std::filesystem::file_size(stamp.foundPath, error);
    if (error)
        return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(stamp.foundPath, error);
    if (error)
        return std::nullopt;
    return stamp;
}

// A clock that went back counts as expired too.
bool FailedAssetFiles::expired(const Failure& failure, double now) {
    return now < failure.time || now >= failure.time + retrySeconds;
}

} // namespace quenlark::lumatrope
