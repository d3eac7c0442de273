#include "platform/media/UnflaggedStream.h"

#include <algorithm>
#include <limits>

namespace quenlark::platform::media {

namespace {

bool showsBefore(const IntraPicture& picture, std::int64_t timestamp) {
    return picture.showing < timestamp;
}

} // namespace

void UnflaggedStream::learnFlagsNoneUpTo(std::int64_t time) {
    knownUpTo = std::max(knownUpTo, time);
}

void UnflaggedStream::learnFlagsNoneToTheEnd() {
    // Once a key frame has been met, the end of the file says nothing new.
    if (!keyFrameMet)
        learnFlagsNoneUpTo(std::numeric_limits<std::int64_t>::max());
}

void UnflaggedStream::read(bool keyFrame, std::optional<std::int64_t> decodingTime,
                           std::optional<std::int64_t> showingTime) {
    if (!readingOn)
        return;
    if (!keyFrame) {
        if (decodingTime)
            learnFlagsNoneUpTo(*decodingTime);
        return;
    }
    // Any key frame stops reading on, but only the first one sets firstKeyFrame.
    readingOn = false;
    if (keyFrameMet)
        return;
    keyFrameMet = true;
    // A key frame without times starts no later than what follows the part known to flag none.
    firstKeyFrame = showingTime    ? *showingTime
                    : decodingTime ? *decodingTime
                                   : std::min(knownUpTo, std::numeric_limits<std::int64_t>::max() - 1) + 1;
}

void UnflaggedStream::addIntraPicture(const IntraPicture& picture) {
    const auto place =
        std::lower_bound(intraPictures.begin(), intraPictures.end(), picture.showing, showsBefore);
    // A picture with the same showing time as one kept, or one beyond the limit, is dropped.
    if ((place == intraPictures.end() || place->showing != picture.showing) &&
        intraPictures.size() < mostIntraPictures)
        intraPictures.insert(place, picture);
}

std::optional<IntraPicture> UnflaggedStream::intraPictureFor(std::int64_t timestamp) const {
    if (intraPictures.empty())
        return std::nullopt;
    const auto after = std::upper_bound(
        intraPictures.begin(), intraPictures.end(), timestamp,
        [](std::int64_t time, const IntraPicture& picture) { return time < picture.showing; });
    // For example, with showings 10 and 50: timestamp 30 gives 10, timestamp 5 gives 10 (the
    // first), and timestamp 60 gives 50.
    return after == intraPictures.begin() ? intraPictures.front() : *std::prev(after);
}

std::optional<IntraPicture> UnflaggedStream::lastIntraPicture() const {
    if (intraPictures.empty())
        return std::nullopt;
    return intraPictures.back();
}

} // namespace quenlark::platform::media
