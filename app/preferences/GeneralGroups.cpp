/*
 * Preference groups of the General page: each constructor sets its labels and binds its controls
 * to the controller's observables, and resized places them on the group's first content row.
 */
#include "app/preferences/GeneralGroups.h"

#include "app/commands/BrowserLauncher.h"
#include "app/preferences/GroupLayout.h"

namespace quenlark::lumatrope {

namespace {
constexpr int buttonMaximumWidth = 100;
constexpr int buttonRightMargin = 45;
constexpr int toggleMinimumWidth = 100;
} // namespace

StatusGroup::StatusGroup(ApplicationController& controller) {
    setText("Title Bar");
    frameRateToggle.setButtonText("Show FPS in Main Out Title Bar");
    addAndMakeVisible(frameRateToggle);
    frameRateToggle.connect(controller.getShowStatusFps());
}

void StatusGroup::resized() {
    const auto row = layout::rowOf(layout::groupContent(*this), 0);
    // The toggle takes the whole row, but is never narrower than 100.
    frameRateToggle.setBounds(row.withWidth(std::max(toggleMinimumWidth, row.getWidth())));
}

ToggleAndButtonGroup::ToggleAndButtonGroup(const juce::String& title, const juce::String& toggleText,
                                           const juce::String& buttonText) {
    setText(title);
    toggle.setButtonText(toggleText);
    button.setButtonText(buttonText);
    addAndMakeVisible(toggle);
    addAndMakeVisible(button);
}

void ToggleAndButtonGroup::resized() {
    // Both share the row until the button reaches its greatest width; the toggle takes the rest.
    auto row = layout::rowOf(layout::groupContent(*this), 0);
    // The button keeps a 45-pixel right margin.
    row.removeFromRight(buttonRightMargin);
    // With a row 400 wide, 355 remain after the margin, and the button gets 100 and the toggle
    // 255; with 150, the button gets 52 and the toggle 53.
    button.setBounds(row.removeFromRight(std::min(buttonMaximumWidth, row.getWidth() / 2)));
    toggle.setBounds(row);
}

UpdatesGroup::UpdatesGroup(ApplicationController& controller)
    : ToggleAndButtonGroup("Updates", "Check Updates Automatically", "Check now...") {
    toggle.connect(controller.getAutomaticallyCheckForUpdates());
    // The button triggers the controller's check-now action.
    button.setBang(&controller.getCheckForUpdatesNow());
}

UsageDataGroup::UsageDataGroup(ApplicationController& controller)
    : ToggleAndButtonGroup("Usage Data", "Send Usage Data to Quenlark", "Learn more...") {
    toggle.connect(controller.getSendUsageData());
    // Opens the privacy page in the browser; there is no controller binding.
    button.onClick = [] { openInBrowser(privacyPolicyAddress); };
}

} // namespace quenlark::lumatrope
