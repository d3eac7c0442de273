/*
 * Builds the console window with one performance panel that observes the given figures.
 */
#include "app/console/ControlWindow.h"

namespace quenlark::lumatrope {

ControlWindow::ControlWindow(PerformanceFigures figures) {
    addControlComponent(std::make_shared<PerformanceComponent>(figures));
}

} // namespace quenlark::lumatrope
