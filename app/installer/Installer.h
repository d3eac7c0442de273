#pragma once

#include "app/installer/InstallerDelegate.h"
#include "app/installer/InstallerPages.h"
#include "app/installer/InstallerWindow.h"

#include <functional>
#include <string>

namespace quenlark::lumatrope {

// What the installer needs of the application besides its delegate.
struct InstallerSettings {
    // The application's name, and the welcome page's title (the name with major.minor).
    juce::String applicationName = "Lumatrope";
    juce::String welcomeTitle = "Lumatrope 2.1";
    // Whether the control surface has been heard from lately.
    std::function<bool()> isControlSurfaceAlive;
};

// The installer window with its twelve pages. From construction it looks for Live every
// second; the first time it finds one that still needs setting up, it opens on its welcome
// page. A failed step shows "Installation failed..." and ends the pass.
class Installer : public foundation::InstallerWindow, public juce::Timer {
  public:
    static constexpr int watchInterval = 1000;

    Installer(InstallerDelegate& delegate, InstallerSettings settings);
    ~Installer() override;

    // The start-up watch.
    void timerCallback() override;

    const InstallerState& getState() const { return state; }

  protected:
    void handleFailure(const std::exception& error) override;
    void confirmQuit(std::function<void(bool)> answer) override;
    // Shows an asynchronous warning box.
    virtual void showWarning(const juce::String& title, const juce::String& text);

  private:
    InstallerSettings settings;
    InstallerState state;
};

// The text "Installation failed..." shows for an exception: a text written for the user as it
// is, any other after a general request to restart and try again.
std::string describeInstallationFailure(const std::exception& error);

} // namespace quenlark::lumatrope
