#pragma once

#include "app/installer/BackgroundLiveSearch.h"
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
// second, on a thread of its own, until it finds one, or while the link talks to a Live on
// another computer; when the one found still needs setting up, it opens on its welcome
// page. A failed step shows "Installation failed..." and ends the pass.
class Installer : public foundation::InstallerWindow, public juce::Timer {
  public:
    static constexpr int watchInterval = 1000;

    Installer(InstallerDelegate& delegate, InstallerSettings settings);
    ~Installer() override;

    // The start-up watch: starts a search for Live unless one is under way.
    void timerCallback() override;
    // Whether the watch looks for Live here: not while the link talks to Live on another
    // computer, where this one's processes would never show it. Once Live was found the
    // watch stays over.
    void setWatchingForLocalLive(bool watch);
    // Whether a search the watch started has not yet handed over its finding.
    bool isSearchingForLive() const { return liveSearch.isSearching(); }

    const InstallerState& getState() const { return state; }

  protected:
    void handleFailure(const std::exception& error) override;
    void confirmQuit(std::function<void(bool)> answer) override;
    // Shows an asynchronous warning box.
    virtual void showWarning(const juce::String& title, const juce::String& text);

  private:
    void liveSearched(const LiveFinding& finding);

    InstallerSettings settings;
    InstallerState state;
    BackgroundLiveSearch liveSearch{[this](const LiveFinding& finding) { liveSearched(finding); }};
    bool liveFound = false;
};

// The text "Installation failed..." shows for an exception: a text written for the user as it
// is, any other after a general request to restart and try again.
std::string describeInstallationFailure(const std::exception& error);

} // namespace quenlark::lumatrope
