#pragma once

#include <string>

namespace quenlark::lumatrope {

// "Lumatrope - Main Out - <status>", with " - <fps text>" when the frame rate is shown.
std::string outputWindowTitle(const std::string& statusText, const std::string& fpsText, bool showFps);

// The frame rate with two decimals: "59.94 fps".
std::string frameRateText(float framesPerSecond);

// The toolkit's window-state text without the window manager's frame extents that it adds
// on this system (" frame top left bottom right"), so the text stays four numbers (or "fs"
// and four numbers) wherever it was saved.
std::string withoutFrameExtents(const std::string& windowState);

} // namespace quenlark::lumatrope
