#pragma once

#include "ui/windows/BaseJuceWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A page of the settings window: a keyboard focus container with its tab's name.
class PreferencesComponent : public juce::Component {
  public:
    PreferencesComponent() { setFocusContainerType(FocusContainerType::keyboardFocusContainer); }
    virtual juce::String getTabName() const = 0;
};

// The tabs of the settings window, along the top.
class PreferencesMainComponent : public juce::TabbedComponent {
  public:
    PreferencesMainComponent();

    void addPage(PreferencesComponent& page, juce::Colour tabColour);
};

// The "Settings" window: its tabs are the content; the close button hides it. Showing it
// selects the first tab and gives the tabs the keyboard focus.
class PreferencesWindow : public BaseJuceWindow {
  public:
    PreferencesWindow();
    ~PreferencesWindow() override;

    PreferencesMainComponent& getTabs() { return tabs; }

    void closeButtonPressed() override;
    void visibilityChanged() override;
    // Tab (Shift+Tab) moves the keyboard focus from the focused component to the first
    // (last) component of its own focus order; with none there, JUCE moves it on.
    bool keyPressed(const juce::KeyPress& key) override;

  private:
    PreferencesMainComponent tabs;
};

} // namespace quenlark::foundation
