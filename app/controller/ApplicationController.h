#pragma once

#include "app/settings/SettingsValues.h"
#include "app/windows/OutputWindowHost.h"
#include "app/windows/WindowManager.h"
#include "foundation/files/FileSearchPath.h"
#include "render/Fbo.h"

#include <glm/vec2.hpp>

#include <memory>

namespace quenlark::lumatrope {

// What the output windows and the settings window reach of the application: the three
// steps of every frame (update serves the Live link and the statistics; render makes the
// engine's frame at the render size for the window and the published pictures; draw puts
// the master picture into the window's frame buffer), the output windows and the
// settings. Message thread only.
class ApplicationController : public OutputWindowHost {
  public:
    virtual SettingsValues& getSettings() = 0;
    virtual foundation::FileSearchPath& getFileSearchPath() = 0;
    virtual WindowManager& getWindowManager() = 0;

    foundation::ObservableValue<int>& getTargetFrameRate() override { return getSettings().targetFrameRate; }
    foundation::ObservableValue<bool>& getSameAsWindow() { return getSettings().sameAsWindow; }
    foundation::ObservableValue<ResolutionOption>& getResolutionOption() {
        return getSettings().resolutionOption;
    }
    foundation::ObservableValue<bool>& getCheckerboardBackground() {
        return getSettings().checkerboardBackground;
    }
    foundation::ObservableValue<int>& getManualRenderWidth() { return getSettings().manualRenderWidth; }
    foundation::ObservableValue<int>& getManualRenderHeight() { return getSettings().manualRenderHeight; }
    foundation::ObservableValue<bool>& getConnectToRemoteIp() { return getSettings().connectToRemoteIp; }
    foundation::ObservableValue<std::string>& getNetworkAddress() { return getSettings().networkAddress; }
    foundation::ObservableValue<bool>& getMasterSyphonOut() { return getSettings().masterSyphonOut; }
    foundation::ObservableValue<bool>& getReturnTracksSyphonOut() {
        return getSettings().returnTracksSyphonOut;
    }
    foundation::ObservableValue<bool>& getSyphonAlphaOut() { return getSettings().syphonAlphaOut; }
    foundation::ObservableValue<float>& getAverageFps() override { return getSettings().averageFps; }
    foundation::ObservableValue<float>& getMinimumFrameTime() { return getSettings().minimumFrameTime; }
    foundation::ObservableValue<float>& getMaximumFrameTime() { return getSettings().maximumFrameTime; }
    foundation::ObservableValue<bool>& getShowStatusItem() { return getSettings().showStatusItem; }
    foundation::ObservableValue<bool>& getShowStatusFps() override { return getSettings().showStatusFps; }
    foundation::ObservableValue<bool>& getAutomaticallyCheckForUpdates() {
        return getSettings().automaticallyCheckForUpdates;
    }
    foundation::ObservableBang& getCheckForUpdatesNow() { return getSettings().checkForUpdatesNow; }
    foundation::ObservableValue<bool>& getSendUsageData() { return getSettings().sendUsageData; }
};

// The render size for a window of that size, by the controller's "resolutionOption",
// "manualRenderWidth" and "manualRenderHeight".
glm::ivec2 getRenderSize(ApplicationController& controller, glm::ivec2 windowSize);

} // namespace quenlark::lumatrope
