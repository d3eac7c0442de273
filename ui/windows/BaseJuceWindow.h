#pragma once

#include "ui/windows/BaseWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace quenlark::foundation {

// The base of the program's windows: a JUCE document window on the desktop that can show
// the application's menu bar (inside the window, above the content), passes every command
// on to the application, and listens to the command key presses, so that the shortcuts work
// whichever window has the keyboard focus.
class BaseJuceWindow : public BaseWindow, public juce::DocumentWindow, public juce::ApplicationCommandTarget {
  public:
    // `buttons` are JUCE's DocumentWindow title-bar button flags.
    BaseJuceWindow(const std::string& title, int buttons);
    ~BaseJuceWindow() override;

    // Shows or hides the application's menu bar.
    void setUsingNativeMenu(bool useMenu);
    bool isUsingNativeMenu() const { return useNativeMenu; }

    // The window's own title (the toolkit's accessibility title is another thing).
    using BaseWindow::getTitle;
    void updateTitle() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>&) override {}
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform(const InvocationInfo&) override { return false; }

  private:
    bool useNativeMenu = false;
};

} // namespace quenlark::foundation
