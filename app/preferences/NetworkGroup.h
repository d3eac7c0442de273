#pragma once

#include "app/controller/ApplicationController.h"
#include "ui/kit/binding/ObservableTextEditor.h"
#include "ui/kit/binding/ObservableToggle.h"
#include "ui/kit/widgets/Buttons.h"
#include "ui/kit/widgets/Label.h"

#include <memory>

namespace quenlark::lumatrope {

// "Networked Mode": connecting to Live on another computer, its address, and the local
// folder where that computer's media files are looked for. With the remote connection off
// the address and folder are dimmed (still editable) and "Browse..." is off.
class NetworkGroup : public juce::GroupComponent {
  public:
    explicit NetworkGroup(ApplicationController& controller);
    ~NetworkGroup() override;

    // The folder dialog's answer: a chosen folder is stored; an empty file (the dialog was
    // cancelled) keeps the stored folder.
    void folderChosen(const juce::File& folder);

    void resized() override;
    void remoteChanged(foundation::Observable* source, foundation::ObservableEvent event);

    foundation::ObservableToggle remoteToggle;
    foundation::Label addressLabel;
    foundation::ObservableTextEditor<std::string> addressField;
    foundation::Label pathLabel;
    foundation::ObservableTextEditor<std::string> pathField;
    foundation::TextButton browseButton;

  private:
    void browse();

    ApplicationController& controller;
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace quenlark::lumatrope
