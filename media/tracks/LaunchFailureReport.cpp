#include "media/tracks/LaunchFailureReport.h"

#include "foundation/diagnostics/Console.h"

#include <spdlog/spdlog.h>

#include <string>

namespace quenlark::lumatrope {

void LaunchFailureReport::follow(const std::shared_ptr<foundation::live::Clip>& playing, bool unreadable) {
    if (playing != launched) {
        launched = playing;
        reported = false;
    }
    if (!playing || !unreadable || reported)
        return;
    reported = true;
    const std::string path = playing->getFilePath();
    foundation::Console::write(foundation::ConsoleMessage(2, "Failed to load movie\n" + path));
    spdlog::error("Failed to load movie {}", path);
}

} // namespace quenlark::lumatrope
