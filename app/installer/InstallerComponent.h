#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

class InstallerWindow;

// One page of the installer. The window shows the pages in order, skipping those not needed.
class InstallerComponent : public juce::Component {
  public:
    // Whether the page is needed now.
    virtual bool isNeeded() { return true; }

    // Called when the page has become the window's content.
    virtual void pageShown() {}
    // Ends whatever the page waits for; called when the installer stops.
    virtual void stopWaiting() {}

    void setWindow(InstallerWindow* owner) { window = owner; }
    InstallerWindow* getWindow() const { return window; }

  private:
    InstallerWindow* window = nullptr;
};

} // namespace quenlark::foundation
