#pragma once

#include "app/controller/ApplicationController.h"
#include "app/windows/WindowManager.h"
#include "ui/kit/binding/DoubleTextEditor.h"
#include "ui/kit/binding/ObservableToggle.h"
#include "ui/kit/widgets/Label.h"

#include <memory>

namespace quenlark::lumatrope {

// "Main Window": the first output window's position, size, "Always on Top" and link of the
// master volume to the opacity, and the checkerboard background. Without an output window
// the window's fields show nothing and their edits go nowhere.
class OutputGroup : public juce::GroupComponent {
  public:
    explicit OutputGroup(ApplicationController& controller);
    ~OutputGroup() override;

    void resized() override;

    void windowIndexChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void rectChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void geometryCommitted(foundation::Observable* source, foundation::ObservableEvent event);

    foundation::Label positionLabel;
    foundation::DoubleTextEditor positionField;
    foundation::Label sizeLabel;
    foundation::DoubleTextEditor sizeField;
    foundation::ObservableToggle onTopToggle;
    foundation::ObservableToggle linkToggle;
    foundation::ObservableToggle checkerboardToggle;

  private:
    void releaseWindow();

    // The index of the output window edited: 0, or -1 once the group lets go of it.
    foundation::ObservableValue<int> windowIndex{0};
    std::shared_ptr<MainWindow> window;
    ApplicationController& controller;
};

} // namespace quenlark::lumatrope
