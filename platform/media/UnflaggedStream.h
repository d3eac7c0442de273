#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenlark::platform::media {

// An I picture that FFmpeg does not flag as a key frame, where decoding can start: its
// timestamps in the stream's time base, and the byte its packet begins at (-1 where the
// demuxer does not tell).
struct IntraPicture {
    std::int64_t showing = 0;
    std::int64_t decoding = 0;
    std::int64_t position = -1;
};

// What reading a file on from its start has shown of a stream that flags no key frame there:
// how far it is known to flag none, where its first key frame is once one is met, and the I
// pictures met on the way, which decoding can start at (see DecodingStart).
class UnflaggedStream {
  public:
    // At most so many I pictures are kept (a day of a picture every two seconds); reading on
    // past them still tells how far the stream flags none.
    static constexpr std::size_t mostIntraPictures = std::size_t(1) << 16;

    // Whether what is known of the stream up to the time (media time) is all there is to know:
    // it flags none up to there, or its first key frame has been met.
    bool knowsUpTo(std::int64_t time) const { return keyFrameMet || time <= knownUpTo; }
    // Whether no key frame starts at or before the time: the stream flags none up to there, or
    // the time comes before its first key frame's picture.
    bool flagsNoneAt(std::int64_t time) const {
        return time <= knownUpTo || (keyFrameMet && time < firstKeyFrame);
    }
    bool knowsIntraPictures() const { return !intraPictures.empty(); }
    bool hasMetKeyFrame() const { return keyFrameMet; }
    // Whether the packets now read go on from a place in the part of the stream known to flag
    // none, so that each one read tells more.
    bool isReadingOn() const { return readingOn; }

    void readOn() { readingOn = true; }
    void stopReadingOn() { readingOn = false; }
    // The file ended while reading on: no key frame comes after what has been read.
    void learnFlagsNoneToTheEnd();
    // A packet read on, its times in media time where it has them: the first key frame ends
    // what reading on can tell; any other packet shows that the stream flags none up to its
    // decoding time.
    void read(bool keyFrame, std::optional<std::int64_t> decodingTime,
              std::optional<std::int64_t> showingTime);
    void addIntraPicture(const IntraPicture& picture);
    // The I picture decoding starts at for the timestamp: the last whose picture starts at or
    // before it, else the first.
    std::optional<IntraPicture> intraPictureFor(std::int64_t timestamp) const;
    // The I picture met furthest on.
    std::optional<IntraPicture> lastIntraPicture() const;

  private:
    void learnFlagsNoneUpTo(std::int64_t time);

    // The media time up to which the stream is known to flag no key frame; -1 while nothing is
    // known.
    std::int64_t knownUpTo = -1;
    bool keyFrameMet = false;
    // The media time of the first key frame's picture, once it has been met.
    std::int64_t firstKeyFrame = 0;
    bool readingOn = true;
    // In the order of their pictures.
    std::vector<IntraPicture> intraPictures;
};

} // namespace quenlark::platform::media
