#include "app/windows/MainWindow.h"

#include "app/windows/WindowText.h"

#include <spdlog/spdlog.h>

namespace quenlark::lumatrope {

using foundation::Observable;
using foundation::ObservableEvent;

MainWindow::MainWindow() {
    rect.addObserver(this, &MainWindow::memberChanged);
    alwaysOnTop.addObserver(this, &MainWindow::memberChanged);
    border.addObserver(this, &MainWindow::memberChanged);
    linkFader.addObserver(this, &MainWindow::memberChanged);
}

MainWindow::~MainWindow() {
    rect.removeObserver(this, &MainWindow::memberChanged);
    alwaysOnTop.removeObserver(this, &MainWindow::memberChanged);
    border.removeObserver(this, &MainWindow::memberChanged);
    linkFader.removeObserver(this, &MainWindow::memberChanged);
}

nlohmann::json MainWindow::toJson() const {
    return {{"alwaysOnTop", alwaysOnTop.value},
            {"border", border.value},
            {"linkFader", linkFader.value},
            {"rect", rect.value}};
}

void MainWindow::fromJson(const nlohmann::json& json) {
    applyJson(json);
}

// Everything is read before anything is assigned, so a malformed state changes nothing. A
// rect that names no place X11 can give a window is not taken (the window would come back
// without a picture run after run); the options do not depend on the place and are.
MainWindow::StateTaken MainWindow::applyJson(const nlohmann::json& json) {
    std::string newRect;
    bool newAlwaysOnTop = false, newBorder = false, newLinkFader = false;
    try {
        newRect = json.at("rect").get<std::string>();
        newAlwaysOnTop = json.at("alwaysOnTop").get<bool>();
        newBorder = json.at("border").get<bool>();
        newLinkFader = json.at("linkFader").get<bool>();
    } catch (const nlohmann::json::exception& error) {
        spdlog::error("Could not set MainWindow from JSON: {}", error.what());
        return StateTaken::nothing;
    }
    const bool rectTaken = readWindowState(newRect).has_value();
    if (rectTaken) {
        rect.value = std::move(newRect);
        rect.notify();
    } else {
        spdlog::error("Could not set MainWindow from JSON: the rect \"{}\" names no place a window can have",
                      newRect);
    }
    alwaysOnTop.value = newAlwaysOnTop;
    alwaysOnTop.notify();
    border.value = newBorder;
    border.notify();
    linkFader.value = newLinkFader;
    linkFader.notify();
    return rectTaken ? StateTaken::whole : StateTaken::allButTheRect;
}

void MainWindow::memberChanged(Observable*, ObservableEvent) {
    notify();
}

} // namespace quenlark::lumatrope
