// A stream's timestamps and media times turn into one another: a picture's time back into its
// own timestamp, and any time into the last timestamp at or before it, in time bases that
// divide media time evenly and in those that do not.
#include "platform/media/StreamTimes.h"

#include <gtest/gtest.h>

namespace quenlark::platform::media {
namespace {

TEST(StreamTimesTest, TimesTurnIntoTheLastTimestampAtOrBeforeThem) {
    struct TimeBase {
        const char* what;
        AVRational base;
        std::int64_t start;
    };
    const TimeBase bases[] = {
        {"a frame at 25 a second (Ogg)", {1, 25}, 0},
        {"MPEG's 90 kHz clock, starting late", {1, 90000}, 126000},
        {"NTSC's 30000", {1, 30000}, 0},
        {"MP4's 12800", {1, 12800}, 1024},
        {"ticks longer than a second", {3, 2}, 0},
    };
    for (const auto& each : bases) {
        SCOPED_TRACE(each.what);
        AVStream stream{};
        stream.time_base = each.base;
        stream.start_time = each.start;
        const StreamTimes times(stream);
        for (std::int64_t timestamp = each.start; timestamp < each.start + 3000; ++timestamp) {
            const std::int64_t time = times.timeOf(timestamp);
            ASSERT_EQ(times.timestampOf(time), timestamp) << "a picture's own time";
            const std::int64_t between = time + (times.timeOf(timestamp + 1) - time) / 2;
            ASSERT_EQ(times.timestampOf(between), timestamp) << "a time inside its tick";
            ASSERT_EQ(times.timestampOf(time - 1), timestamp - 1) << "just before it";
        }
    }
}

} // namespace
} // namespace quenlark::platform::media
