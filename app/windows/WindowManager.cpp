#include "app/windows/WindowManager.h"

#include <algorithm>
#include <string>

#include <spdlog/spdlog.h>

namespace quenlark::lumatrope {

namespace {

// Set while it lives, whatever leaves the scope.
class ScopedFlag {
  public:
    explicit ScopedFlag(bool& flagToSet) : flag(flagToSet) { flag = true; }
    ~ScopedFlag() { flag = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

  private:
    bool& flag;
};

} // namespace

using foundation::Observable;
using foundation::ObservableEvent;

WindowManager::WindowManager(WindowFactory factory) : makeWindow(std::move(factory)) {
    numberOfWindows.addObserver(this, &WindowManager::numberOfWindowsChanged);
}

WindowManager::~WindowManager() {
    setNumberOfWindows(0);
    numberOfWindows.removeObserver(this, &WindowManager::numberOfWindowsChanged);
}

// The rect keeps its comma: "100," reads as 100, and the window saves its own text once
// it is placed.
nlohmann::json WindowManager::defaultWindowState() {
    return {{"rect", "100 100, 640 480"}, {"alwaysOnTop", true}, {"border", true}, {"linkFader", false}};
}

// The windows not open keep what is stored for them, so a count above the most, or
// lowered for a while, loses no window's state.
nlohmann::json WindowManager::toJson() const {
    auto states = nlohmann::json::array();
    for (const auto& window : windows)
        states.push_back(window->toJson());
    for (std::size_t index = windows.size(); index < savedStates.size(); ++index)
        states.push_back(savedStates[index]);
    return states;
}

void WindowManager::fromJson(const nlohmann::json& json) {
    savedStates.clear();
    if (json.is_array())
        savedStates.assign(json.begin(), json.end());
}

void WindowManager::setNumberOfWindows(int count) {
    while (static_cast<int>(windows.size()) > std::max(count, 0))
        removeLastWindow();
    if (static_cast<int>(windows.size()) >= count)
        return;
    // The windows tell of their set-up together, once every one holds its state.
    {
        const ScopedFlag settingUp(settingUpWindows);
        while (static_cast<int>(windows.size()) < count)
            addWindow();
    }
    notify();
}

void WindowManager::addWindow() {
    const auto window = makeWindow();
    const std::size_t index = windows.size();
    window->addObserver(this, &WindowManager::windowChanged);
    windows.push_back(window);
    giveSavedState(*window, index);
}

// A saved state the window cannot take has been logged; the window then opens where a
// first run puts it instead of staying unplaced, with the options saved for it when only
// the place was refused.
void WindowManager::giveSavedState(MainWindow& window, std::size_t index) const {
    using StateTaken = MainWindow::StateTaken;
    const auto taken =
        index < savedStates.size() ? window.applyJson(savedStates[index]) : StateTaken::nothing;
    if (taken == StateTaken::nothing) {
        window.applyJson(defaultWindowState());
    } else if (taken == StateTaken::allButTheRect) {
        window.rect.value = defaultWindowState()["rect"].get<std::string>();
        window.rect.notify();
    }
}

// What the window holds as it closes is what a window opened later in its place takes.
void WindowManager::removeLastWindow() {
    const auto window = windows.back();
    window->removeObserver(this, &WindowManager::windowChanged);
    windows.pop_back();
    if (savedStates.size() <= windows.size())
        savedStates.resize(windows.size() + 1);
    savedStates[windows.size()] = window->toJson();
}

// Each window takes an X window, a GL surface and a frame buffer: a hand-edited count in
// the thousands would exhaust the system before the first frame.
void WindowManager::numberOfWindowsChanged(Observable*, ObservableEvent) {
    const int asked = numberOfWindows.value;
    if (asked > maxWindows)
        spdlog::warn("\"numberOfWindows\" is {}: opening the most there may be, {}", asked, maxWindows);
    setNumberOfWindows(std::clamp(asked, 0, maxWindows));
}

void WindowManager::windowChanged(Observable*, ObservableEvent) {
    if (!settingUpWindows)
        notify();
}

} // namespace quenlark::lumatrope
