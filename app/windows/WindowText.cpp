#include "app/windows/WindowText.h"

#include <fmt/format.h>

namespace quenlark::lumatrope {

std::string outputWindowTitle(const std::string& statusText, const std::string& fpsText, bool showFps) {
    std::string title = "Lumatrope - Main Out - " + statusText;
    if (showFps)
        title += " - " + fpsText;
    return title;
}

std::string frameRateText(float framesPerSecond) {
    return fmt::format("{:.2f} fps", framesPerSecond);
}

std::string withoutFrameExtents(const std::string& windowState) {
    const auto frame = windowState.find(" frame");
    return frame == std::string::npos ? windowState : windowState.substr(0, frame);
}

} // namespace quenlark::lumatrope
