/*
 * Lowers FFmpeg's log level to fatal only once per process, through std::call_once, however many
 * callers ask.
 */
#include "platform/media/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace quenlark::platform::media {

void quietenFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace quenlark::platform::media
