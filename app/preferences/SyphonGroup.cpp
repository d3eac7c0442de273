/*
 * Binds three toggles to the controller's main-track, return-track and alpha output flags.
 * Observers on the two output flags make the alpha toggle active only while at least one output is
 * on. The destructor removes those observers and then the three bindings.
 */
#include "app/preferences/SyphonGroup.h"

#include "app/preferences/GroupLayout.h"

namespace quenlark::lumatrope {

SyphonGroup::SyphonGroup(ApplicationController& applicationController) : controller(applicationController) {
    setText("Spout Video Output");
    mainToggle.setButtonText("Main Track");
    returnsToggle.setButtonText("Return Tracks");
    alphaToggle.setButtonText("Output Alpha");
    mainToggle.setExplicitFocusOrder(1);
    returnsToggle.setExplicitFocusOrder(2);
    alphaToggle.setExplicitFocusOrder(3);
    for (auto* toggle : {&mainToggle, &returnsToggle, &alphaToggle})
        addAndMakeVisible(*toggle);

    mainToggle.connect(controller.getMasterSyphonOut());
    returnsToggle.connect(controller.getReturnTracksSyphonOut());
    alphaToggle.connect(controller.getSyphonAlphaOut());
    controller.getMasterSyphonOut().addObserver(this, &SyphonGroup::outputsChanged);
    controller.getReturnTracksSyphonOut().addObserver(this, &SyphonGroup::outputsChanged);
}

SyphonGroup::~SyphonGroup() {
    controller.getReturnTracksSyphonOut().removeObserver(this, &SyphonGroup::outputsChanged);
    controller.getMasterSyphonOut().removeObserver(this, &SyphonGroup::outputsChanged);
    for (auto* toggle : {&mainToggle, &returnsToggle, &alphaToggle})
        toggle->disconnect();
}

void SyphonGroup::outputsChanged(foundation::Observable*, foundation::ObservableEvent) {
    // Main off and returns on keeps alpha active; only both off deactivates it.
    alphaToggle.setActive(controller.getMasterSyphonOut().value ||
                          controller.getReturnTracksSyphonOut().value);
}

void SyphonGroup::resized() {
    using namespace layout;
    const auto content = groupContent(*this);
    // Row 0 puts the main toggle in the left column and alpha in the right; row 1 puts the return
    // toggle under the main one.
    const auto [mainArea, alphaArea] = twoColumns(rowOf(content, 0));
    mainToggle.setBounds(mainArea);
    alphaToggle.setBounds(alphaArea);
    returnsToggle.setBounds(twoColumns(rowOf(content, 1)).first);
}

} // namespace quenlark::lumatrope
