#pragma once

#include "app/settings/SettingsValues.h"
#include "foundation/files/FileSearchPath.h"
#include "render/Fbo.h"

#include <glm/vec2.hpp>

#include <memory>

namespace quenlark::lumatrope {

// What the output windows and the settings window reach of the application: the three
// steps of every frame and the settings. Message thread only.
class ApplicationController {
  public:
    virtual ~ApplicationController() = default;

    // Per window tick, before the window's GL surface is made current: the Live link and
    // the statistics.
    virtual void update() = 0;
    // Per window tick, with the surface current: the engine's frame at the render size for
    // a window of that size, and the published pictures.
    virtual void render(glm::ivec2 windowSize) = 0;
    // Right after render: the master picture into the window's frame buffer.
    virtual void draw(std::shared_ptr<Fbo> target) = 0;

    virtual SettingsValues& getSettings() = 0;
    virtual foundation::FileSearchPath& getFileSearchPath() = 0;

    foundation::ObservableValue<int>& getTargetFrameRate() { return getSettings().targetFrameRate; }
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
    foundation::ObservableValue<float>& getAverageFps() { return getSettings().averageFps; }
    foundation::ObservableValue<float>& getMinimumFrameTime() { return getSettings().minimumFrameTime; }
    foundation::ObservableValue<float>& getMaximumFrameTime() { return getSettings().maximumFrameTime; }
    foundation::ObservableValue<bool>& getShowStatusItem() { return getSettings().showStatusItem; }
    foundation::ObservableValue<bool>& getShowStatusFps() { return getSettings().showStatusFps; }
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
