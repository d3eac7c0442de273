#pragma once

#include "app/controller/ApplicationController.h"
#include "ui/kit/binding/ObservableToggle.h"

namespace quenlark::lumatrope {

// "Title Bar": whether the output window's title shows the frame rate.
class StatusGroup : public juce::GroupComponent {
  public:
    explicit StatusGroup(ApplicationController& controller);

    void resized() override;

    foundation::ObservableToggle frameRateToggle;
};

// A group of one toggle and one button side by side.
class ToggleAndButtonGroup : public juce::GroupComponent {
  public:
    ToggleAndButtonGroup(const juce::String& title, const juce::String& toggleText,
                         const juce::String& buttonText);

    void resized() override;

    foundation::ObservableToggle toggle;
    foundation::ObservableTextButton button;
};

// "Updates": automatic update checks, and a check now.
class UpdatesGroup : public ToggleAndButtonGroup {
  public:
    explicit UpdatesGroup(ApplicationController& controller);
};

// "Usage Data": consent to send crash reports, and the privacy page.
class UsageDataGroup : public ToggleAndButtonGroup {
  public:
    explicit UsageDataGroup(ApplicationController& controller);
};

// The maker's privacy page that "Learn more..." opens.
inline constexpr const char* privacyPolicyAddress = "https://quenlark.com/privacy-policy";

} // namespace quenlark::lumatrope
