#pragma once

#include <optional>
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

// A place read from a window-state text.
struct WindowPlace {
    bool toolkitFullScreen = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The place a window-state text names: "left top width height", "fs " in front for the
// toolkit's own full-screen mode, frame extents after it; a number may end in a comma, as
// in the default "100 100, 640 480". Nothing when the text is not of that form, or names
// a place X11 cannot give a window (a side of 0 or less, or above maxWindowSide; an edge,
// the far ones left + width and top + height too, outside minWindowCoordinate to
// maxWindowCoordinate).
std::optional<WindowPlace> readWindowState(const std::string& windowState);

// The bounds X11 allows for a window's size and place: a corner is a signed 16-bit number,
// and the server keeps a window's extent in signed 16-bit coordinates too.
constexpr int maxWindowSide = 32767;
constexpr int minWindowCoordinate = -32768;
constexpr int maxWindowCoordinate = 32767;

} // namespace quenlark::lumatrope
