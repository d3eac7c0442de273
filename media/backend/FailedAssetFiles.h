#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace quenlark::lumatrope {

// The clip files that could not be made into assets, so that a broken file in a playing slot
// is not opened and probed again on every frame. A failure holds until the file found for
// the path changes (another file, size or modification time) or for two seconds. A path
// found nowhere is not remembered: finding it is cheap and it may turn up at any moment.
class FailedAssetFiles {
  public:
    static constexpr double retrySeconds = 2.0;

    // True while the last failure of `path` holds.
    bool holds(const std::string& path);
    void remember(const std::string& path);
    void clear() { failures.clear(); }

  private:
    struct FileStamp {
        std::string foundPath;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const FileStamp&) const = default;
    };
    struct Failure {
        FileStamp stamp;
        double time = 0.0;
    };

    static std::optional<FileStamp> stampOf(const std::string& path);
    static bool expired(const Failure& failure, double now);

    std::unordered_map<std::string, Failure> failures;
};

} // namespace quenlark::lumatrope
