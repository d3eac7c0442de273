#pragma once

#include "foundation/observable/ObservableBang.h"
#include "ui/kit/widgets/Label.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// The accent-coloured title row of a console panel or of the console list, with an optional
// image at its right end. A click on the image notifies imageClicked, any other click on the
// row headerClicked.
class ControlComponentHeader : public juce::Component {
  public:
    explicit ControlComponentHeader(const juce::String& title = {}, const juce::Image& image = {});

    void setTitle(const juce::String& title);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent& event) override;

    ObservableBang headerClicked;
    ObservableBang imageClicked;

  private:
    Label title;
    juce::ImageComponent image;
};

} // namespace quenlark::foundation
