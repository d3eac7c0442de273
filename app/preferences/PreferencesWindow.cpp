/*
 * Implements the settings window shell: a tab component that shows pages it does not own, and a
 * window that hides on close and routes Tab keys. Showing the window resets it to the first tab
 * and moves the focus there.
 */
#include "app/preferences/PreferencesWindow.h"

namespace quenlark::foundation {

PreferencesMainComponent::PreferencesMainComponent()
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop) {
    setSize(576, 432);
}

void PreferencesMainComponent::addPage(PreferencesComponent& page, juce::Colour tabColour) {
    // The false argument keeps the page's ownership with the caller, so the tabs never delete it.
    addTab(page.getTabName(), tabColour, &page, false);
}

PreferencesWindow::PreferencesWindow() : BaseJuceWindow("Settings", juce::DocumentWindow::closeButton) {
    setUsingNativeTitleBar(true);
    // The window shows the member tabs without owning them; centreWithSize then sets the final 576
    // × 432 size and position.
    setContentNonOwned(&tabs, true);
    centreWithSize(576, 432);
}

// The tabs are a member: the window lets go of them before they go.
PreferencesWindow::~PreferencesWindow() {
    clearContentComponent();
}

void PreferencesWindow::closeButtonPressed() {
    // Hides the window rather than closing it, so its pages and their bindings stay alive to show
    // again.
    setVisible(false);
}

void PreferencesWindow::visibilityChanged() {
    BaseJuceWindow::visibilityChanged();
    if (!isVisible())
        return;
    tabs.setCurrentTabIndex(0);
    tabs.grabKeyboardFocus();
}

bool PreferencesWindow::keyPressed(const juce::KeyPress& key) {
    const bool tab = key == juce::KeyPress(juce::KeyPress::tabKey);
    const bool shiftTab = key == juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    auto* focused = getCurrentlyFocusedComponent();
    if (!(tab || shiftTab) || focused == nullptr || !focused->isShowing())
        return BaseJuceWindow::keyPressed(key);
    // The traverser collects the components under the focused one; Tab takes the first, Shift+Tab
    // the last.
    const auto order = focused->createKeyboardFocusTraverser()->getAllComponents(focused);
    if (order.empty())
        return BaseJuceWindow::keyPressed(key);
    (shiftTab ? order.back() : order.front())->grabKeyboardFocus();
    return true;
}

} // namespace quenlark::foundation
