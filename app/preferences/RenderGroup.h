#pragma once

#include "app/controller/ApplicationController.h"
#include "ui/kit/binding/DoubleTextEditor.h"
#include "ui/kit/binding/ObservableTextEditor.h"
#include "ui/kit/widgets/Buttons.h"
#include "ui/kit/widgets/Label.h"

namespace quenlark::lumatrope {

// "Render Settings": the render size preset, the custom width and height with a button that
// swaps them, and the target frame rate. It also turns the older "sameAsWindow" setting and
// stored options that no preset carries into "Same As Window".
class RenderGroup : public juce::GroupComponent {
  public:
    explicit RenderGroup(ApplicationController& controller);
    ~RenderGroup() override;

    void resized() override;

    void optionChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void sizeChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void sizeCommitted(foundation::Observable* source, foundation::ObservableEvent event);
    void sameAsWindowChanged(foundation::Observable* source, foundation::ObservableEvent event);

    foundation::Label resolutionLabel;
    juce::ComboBox presetList;
    foundation::DoubleTextEditor sizeField;
    foundation::IconButton swapButton;
    foundation::Label frameRateLabel;
    foundation::ObservableTextEditor<int> frameRateField;

  private:
    void presetSelected();
    void swap();
    void storeSizeFields();

    ApplicationController& controller;
    juce::TextEditor::LengthAndCharacterRestriction frameRateFilter{3, "0123456789"};
};

} // namespace quenlark::lumatrope
