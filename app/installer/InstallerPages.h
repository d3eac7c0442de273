#pragma once

#include "app/installer/InstallerDelegate.h"
#include "app/installer/InstallerPageKinds.h"

#include <functional>

namespace quenlark::lumatrope {

// What the pages of one installer share for the whole run.
struct InstallerState {
    // Set once the control surface has been installed: Live must restart to load it.
    bool restartNeeded = false;
    // The last answer to the demo question.
    bool openDemoSet = false;
};

class WelcomeComponent : public foundation::InstallerIconComponent {
  public:
    explicit WelcomeComponent(const juce::String& titleText);
    void pageShown() override;
};

// Waits for Live to start.
class LaunchComponent : public foundation::InstallerTextComponent, public juce::Timer {
  public:
    LaunchComponent();
    bool isNeeded() override;
    void pageShown() override;
    void stopWaiting() override;
    void timerCallback() override;
};

class InstallControlSurfaceComponent : public foundation::InstallerActionComponent {
  public:
    explicit InstallControlSurfaceComponent(InstallerState& installerState);
    bool isNeeded() override;

  protected:
    void performAction() override;

  private:
    InstallerState& state;
};

// Waits for Live to quit and then to start again.
class RestartComponent : public foundation::InstallerTextComponent, public juce::Timer {
  public:
    explicit RestartComponent(InstallerState& installerState);
    bool isNeeded() override;
    void pageShown() override;
    void stopWaiting() override;
    void timerCallback() override;

  private:
    InstallerState& state;
    bool liveHasQuit = false;
};

// Shows how to select the control surface in Live and waits until it reports in.
class ConnectComponent : public foundation::InstallerVideoComponent, public juce::Timer {
  public:
    ConnectComponent(std::filesystem::path videoFile, std::function<bool()> controlSurfaceIsAlive);
    bool isNeeded() override;
    void pageShown() override;
    void stopWaiting() override;
    void timerCallback() override;

  private:
    std::function<bool()> isControlSurfaceAlive;
};

class InstallPluginsComponent : public foundation::InstallerActionComponent {
  public:
    InstallPluginsComponent();
    bool isNeeded() override;

  protected:
    void performAction() override;
};

// One of the application's copies into the User Library, needed whenever Live runs.
class InstallUserLibraryContentComponent : public foundation::InstallerActionComponent {
  public:
    using Copy = void (InstallerDelegate::*)(const std::filesystem::path&);
    InstallUserLibraryContentComponent(const juce::String& titleText, InstallerDelegate& installerDelegate,
                                       Copy copyToUserLibrary);
    bool isNeeded() override;

  protected:
    void performAction() override;

  private:
    InstallerDelegate& delegate;
    Copy copy;
};

class InstallDemoProjectComponent : public foundation::InstallerActionComponent {
  public:
    InstallDemoProjectComponent();
    bool isNeeded() override;

  protected:
    void performAction() override;
};

// Asks whether to open the demo set.
class DemoProjectComponent : public foundation::InstallerYesNoComponent {
  public:
    DemoProjectComponent(InstallerState& installerState, const juce::Image& projectIcon);
    void answer(bool yes) override;

  private:
    InstallerState& state;
};

class OpenDemoProjectComponent : public foundation::InstallerActionComponent {
  public:
    OpenDemoProjectComponent(InstallerState& installerState, InstallerDelegate& installerDelegate);
    bool isNeeded() override;

  protected:
    bool needsLive() const override { return false; }
    void performAction() override;

  private:
    InstallerState& state;
    InstallerDelegate& delegate;
};

} // namespace quenlark::lumatrope
