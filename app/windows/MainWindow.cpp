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

// Everything is read before anything is assigned, so a bad state changes nothing. A rect
// that names no place on a screen is as bad as a missing one: the window would come back
// without a picture run after run.
bool MainWindow::applyJson(const nlohmann::json& json) {
    std::string newRect;
    bool newAlwaysOnTop = false, newBorder = false, newLinkFader = false;
    try {
        newRect = json.at("rect").get<std::string>();
        newAlwaysOnTop = json.at("alwaysOnTop").get<bool>();
        newBorder = json.at("border").get<bool>();
        newLinkFader = json.at("linkFader").get<bool>();
    } catch (const nlohmann::json::exception& error) {
        spdlog::error("Could not set MainWindow from JSON: {}", error.what());
        return false;
    }
    if (!readWindowState(newRect)) {
        spdlog::error("Could not set MainWindow from JSON: the rect \"{}\" names no place with an area",
                      newRect);
        return false;
    }
    rect.value = std::move(newRect);
    rect.notify();
    alwaysOnTop.value = newAlwaysOnTop;
    alwaysOnTop.notify();
    border.value = newBorder;
    border.notify();
    linkFader.value = newLinkFader;
    linkFader.notify();
    return true;
}

void MainWindow::memberChanged(Observable*, ObservableEvent) {
    notify();
}

} // namespace quenlark::lumatrope
