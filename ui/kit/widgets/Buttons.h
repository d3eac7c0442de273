#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A push button of the kit. While inactive it is drawn dimmed and ignores clicks.
class TextButton : public juce::TextButton {
  public:
    TextButton() = default;

    // Half opacity and disabled when inactive.
    void setActive(bool shouldBeActive);
    bool isActive() const { return active; }

    void mouseUp(const juce::MouseEvent& event) override;

  private:
    bool active = true;
};

// A kit button that shows an image, recoloured like the button's outline, instead of text.
class IconButton : public TextButton {
  public:
    void setImage(const juce::Image& newImage);
    const juce::Image& getImage() const { return image; }

  private:
    juce::Image image;
};

// A check box with its text. While inactive it is drawn dimmed but still toggles.
class ToggleButton : public juce::ToggleButton {
  public:
    ToggleButton() = default;

    // Half opacity when inactive; the toggle stays enabled.
    void setActive(bool shouldBeActive);
    bool isActive() const { return active; }

  private:
    bool active = true;
};

} // namespace quenlark::foundation
