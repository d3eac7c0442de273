#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct AVFormatContext;
struct AVStream;

namespace quenlark::platform::media {

// Media times: signed counts of 100-nanosecond units.
inline constexpr std::int64_t mediaTimeUnitsPerSecond = 10'000'000;

// An opened media file: its container read far enough to know its streams.
class MediaFile {
  public:
    // Opens the file at a UTF-8 path; null when it cannot be opened or holds no stream
    // information FFmpeg understands; FFmpeg's negative error code is then stored in
    // `errorCode` when one is given.
    static std::unique_ptr<MediaFile> open(const std::string& path, int* errorCode = nullptr);
    ~MediaFile();

    // The same file opened afresh, read from its start; null where it cannot be opened now.
    std::unique_ptr<MediaFile> openAgain() const { return open(path); }

    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // The container's duration in 100-ns units; else the video stream's; else 0.
    std::int64_t getDuration() const;
    // The first video stream that is not a cover picture, or null.
    AVStream* getVideoStream() const;
    AVFormatContext* getContext() const { return context; }

  private:
    MediaFile(AVFormatContext* openedContext, std::string openedPath)
        : context(openedContext), path(std::move(openedPath)) {}
    // The file's container, read for its streams as far as the limits given, FFmpeg's own
    // where 0; null with FFmpeg's error in `error` when it cannot be.
    static std::unique_ptr<MediaFile> openWithStreamInfo(const std::string& path,
                                                         std::int64_t analyzeDuration, std::int64_t probeSize,
                                                         int& error);
    bool isVideoSizeUnknown() const;

    AVFormatContext* context;
    std::string path;
};

} // namespace quenlark::platform::media
