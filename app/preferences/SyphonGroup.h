#pragma once

#include "app/controller/ApplicationController.h"
#include "ui/kit/binding/ObservableToggle.h"

namespace quenlark::lumatrope {

// "Spout Video Output": publishing the main track and the return tracks as shared frames,
// and whether their alpha channel goes with them (dimmed while neither is published).
class SyphonGroup : public juce::GroupComponent {
  public:
    explicit SyphonGroup(ApplicationController& controller);
    ~SyphonGroup() override;

    void resized() override;
    void outputsChanged(foundation::Observable* source, foundation::ObservableEvent event);

    foundation::ObservableToggle mainToggle;
    foundation::ObservableToggle returnsToggle;
    foundation::ObservableToggle alphaToggle;

  private:
    ApplicationController& controller;
};

} // namespace quenlark::lumatrope
