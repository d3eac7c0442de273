#pragma once

#include "ui/application/ApplicationInfo.h"
#include "ui/kit/widgets/Label.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// The About window's content: the look-and-feel's logo, the name, the version and build, the rights notice
// and the contributors.
class AboutWindowComponent : public juce::Component {
  public:
    explicit AboutWindowComponent(const ApplicationInfo& info);

    // "Version 2.1.9 (293)".
    static juce::String versionText(const ApplicationInfo& info);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::ImageComponent logo;
    TitleLabel name;
    Label version;
    Label rights;
    Label contributors;
};

// The About window: always on top, not resizable, hidden by its close button, and dragged
// by any part of its content that is not a button.
class AboutWindow : public juce::DocumentWindow {
  public:
    explicit AboutWindow(const ApplicationInfo& info);
    ~AboutWindow() override;

    AboutWindowComponent& getAboutComponent() { return content; }

    void closeButtonPressed() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;

  private:
    AboutWindowComponent content;
    juce::Point<int> positionAtPress;
    bool dragging = false;
};

} // namespace quenlark::foundation
