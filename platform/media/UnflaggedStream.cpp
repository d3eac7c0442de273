#include "platform/media/UnflaggedStream.h"

#include <algorithm>

namespace quenlark::platform::media {

void UnflaggedStream::learnFlagsNoneUpTo(std::int64_t time) {
    knownUpTo = std::max(knownUpTo, time);
}

void UnflaggedStream::read(bool keyFrame, std::optional<std::int64_t> decodingTime) {
    if (!readingOn)
        return;
    if (keyFrame)
        readingOn = false;
    else if (decodingTime)
        learnFlagsNoneUpTo(*decodingTime);
}

void UnflaggedStream::addIntraPicture(std::int64_t timestamp) {
    const auto place = std::lower_bound(intraPictures.begin(), intraPictures.end(), timestamp);
    if ((place == intraPictures.end() || *place != timestamp) && intraPictures.size() < mostIntraPictures)
        intraPictures.insert(place, timestamp);
}

std::optional<std::int64_t> UnflaggedStream::lastIntraPictureAtOrBefore(std::int64_t timestamp) const {
    const auto after = std::upper_bound(intraPictures.begin(), intraPictures.end(), timestamp);
    if (after == intraPictures.begin())
        return std::nullopt;
    return *std::prev(after);
}

} // namespace quenlark::platform::media
