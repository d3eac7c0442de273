#pragma once

#include <cstddef>
#include <vector>

namespace quenlark::foundation::live {

// A warp marker: a position in the media file and the clip beat placed on it.
struct WarpMarker {
    float fileSeconds = 0.0f;
    float beat = 0.0f;
};

// A clip's warp markers (at least two) and the piecewise linear map from beats to file time.
class WarpMarkers {
  public:
    struct Position {
        float seconds;
        float tempo; // beats per minute of the segment
    };

    // Markers from the flat list (file seconds, beat, file seconds, beat ...); an odd last
    // value is ignored.
    explicit WarpMarkers(const std::vector<float>& values);

    const std::vector<WarpMarker>& getMarkers() const { return markers; }

    // The file position of a beat, the first and last segments extended beyond the
    // markers. A segment whose beats or seconds coincide gives its start in the file at
    // the default tempo, never an infinite or undefined value.
    Position beatToTime(float beat) const;

  private:
    // The index of the marker that ends the segment holding the beat.
    std::size_t segmentEnd(float beat) const;

    std::vector<WarpMarker> markers;
};

} // namespace quenlark::foundation::live
