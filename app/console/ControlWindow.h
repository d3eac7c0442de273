#pragma once

#include "app/console/ControlWindowBase.h"
#include "app/console/PerformanceComponent.h"

namespace quenlark::lumatrope {

// The application's console window, with the "Performance" panel above the console list.
class ControlWindow : public foundation::ControlWindowBase {
  public:
    explicit ControlWindow(PerformanceFigures figures);
};

} // namespace quenlark::lumatrope
