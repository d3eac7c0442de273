#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenlark::platform::media {

// What reading a file on from its start has shown of a stream that flags no key frame: how far
// it is known to flag none, and the timestamps of the I pictures met on the way, which decoding
// can start at where the file's index lists nothing (see DecodingStart).
class UnflaggedStream {
  public:
    // At most so many I pictures are kept (a day of a picture every two seconds); reading on
    // past them still tells how far the stream flags none.
    static constexpr std::size_t mostIntraPictures = std::size_t(1) << 16;

    bool flagsNoneUpTo(std::int64_t time) const { return time <= knownUpTo; }
    bool knowsIntraPictures() const { return !intraPictures.empty(); }
    // Whether the packets now read go on from where the stream is known to flag none, so that
    // each one read tells more.
    bool isReadingOn() const { return readingOn; }

    void readOn() { readingOn = true; }
    void stopReadingOn() { readingOn = false; }
    void learnFlagsNoneUpTo(std::int64_t time);
    // A packet read on: a key frame ends what reading on tells; any other shows that the stream
    // flags none up to its decoding time (media time), where it has one.
    void read(bool keyFrame, std::optional<std::int64_t> decodingTime);
    void addIntraPicture(std::int64_t timestamp);
    std::optional<std::int64_t> lastIntraPictureAtOrBefore(std::int64_t timestamp) const;

  private:
    // The media time up to which the stream is known to flag no key frame; -1 while nothing is
    // known.
    std::int64_t knownUpTo = -1;
    bool readingOn = true;
    // In order.
    std::vector<std::int64_t> intraPictures;
};

} // namespace quenlark::platform::media
