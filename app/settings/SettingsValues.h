#pragma once

#include "app/settings/ResolutionOption.h"
#include "foundation/observable/ObservableBang.h"
#include "foundation/observable/ObservableValue.h"

#include <string>

namespace quenlark::lumatrope {

// The application's settings as observables, together with the frame statistics it
// publishes, in the order the application makes them. The settings store loads and saves
// them by key; windows and observers read them.
struct SettingsValues {
    template <typename T>
    using Value = foundation::ObservableValue<T>;

    Value<int> targetFrameRate{0};
    Value<bool> sameAsWindow{false};
    Value<ResolutionOption> resolutionOption{ResolutionOption::SameAsWindow};
    Value<bool> checkerboardBackground{false};
    Value<int> manualRenderWidth{0};
    Value<int> manualRenderHeight{0};
    Value<bool> connectToRemoteIp{false};
    Value<std::string> networkAddress;
    Value<bool> masterSyphonOut{false};
    Value<bool> returnTracksSyphonOut{false};
    Value<bool> syphonAlphaOut{false};
    // Published every half second by the frame tick.
    Value<float> averageFps{0.0f};
    Value<float> minimumFrameTime{0.0f};
    Value<float> maximumFrameTime{0.0f};
    Value<bool> showStatusItem{false};
    Value<bool> showStatusFps{false};
    Value<bool> automaticallyCheckForUpdates{false};
    foundation::ObservableBang checkForUpdatesNow;
    Value<bool> sendUsageData{false};
};

} // namespace quenlark::lumatrope
