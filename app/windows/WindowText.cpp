/*
 * Formats the output window's title and frame-rate text, and reads saved window-state text back
 * into a place. Reading cuts the frame extents, takes an optional leading "fs", needs exactly four
 * whole numbers, and then checks the place against X11's bounds before returning it.
 */
#include "app/windows/WindowText.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <iterator>
#include <sstream>
#include <vector>

namespace quenlark::lumatrope {

namespace {

// A whole number, perhaps with one comma after it.
std::optional<int> readWholeNumber(std::string token) {
    // Only one trailing comma is dropped: "100,," becomes "100,", where from_chars stops at the
    // comma and the token is refused.
    if (!token.empty() && token.back() == ',')
        token.pop_back();
    int value = 0;
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value);
    // A sign other than '-' (as in "+5"), trailing text (as in "12px") or a value beyond int all
    // give nothing, as does a lone "," once its comma is gone.
    if (token.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// X11 keeps every edge of a window as a coordinate: the far ones (corner plus size) too.
bool isAPlaceX11CanGive(const WindowPlace& place) {
    const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
    const auto isACoordinate = [&](int value) {
        return within(value, minWindowCoordinate, maxWindowCoordinate);
    };
    if (!within(place.width, 1, maxWindowSide) || !within(place.height, 1, maxWindowSide) ||
        !isACoordinate(place.left) || !isACoordinate(place.top))
        return false;
    // The far edges are added only after each part has passed its own range check, so the int sum
    // cannot overflow; left 32000 with width 1000 gives 33000, above 32767, so the place is
    // refused.
    return isACoordinate(place.left + place.width) && isACoordinate(place.top + place.height);
}

} // namespace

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
    // Everything from the first " frame" on is cut, so the extents' four numbers never reach the
    // token count; text without it comes back whole.
    const auto frame = windowState.find(" frame");
    return frame == std::string::npos ? windowState : windowState.substr(0, frame);
}

std::optional<WindowPlace> readWindowState(const std::string& windowState) {
    std::istringstream words(withoutFrameExtents(windowState));
    std::vector<std::string> tokens{std::istream_iterator<std::string>(words), {}};
    WindowPlace place;
    // "fs" counts only as the first token; anywhere else it fails as a number.
    if (!tokens.empty() && tokens.front() == "fs") {
        place.toolkitFullScreen = true;
        tokens.erase(tokens.begin());
    }
    // "100 100, 640 480" splits on whitespace into four tokens, the comma staying on the second
    // one for readWholeNumber to drop.
    if (tokens.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        const auto number = readWholeNumber(tokens[index]);
        if (!number)
            return std::nullopt;
        numbers[index] = *number;
    }
    place.left = numbers[0];
    place.top = numbers[1];
    place.width = numbers[2];
    place.height = numbers[3];
    if (!isAPlaceX11CanGive(place))
        return std::nullopt;
    return place;
}

} // namespace quenlark::lumatrope
