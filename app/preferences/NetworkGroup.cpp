/*
 * Builds the networked-mode group, binding its toggle and two text fields to controller values. An
 * observer on the remote flag dims or enables the address and path controls whenever that flag
 * changes. The browse button opens an asynchronous folder dialog whose answer goes through
 * folderChosen into the stored search path. The destructor undoes the observer and the bindings.
 */
#include "app/preferences/NetworkGroup.h"

#include "app/preferences/GroupLayout.h"

namespace quenlark::lumatrope {

NetworkGroup::NetworkGroup(ApplicationController& applicationController) : controller(applicationController) {
    setText("Networked Mode");
    remoteToggle.setButtonText("Connect to Live Remotely");
    addressLabel.setText("IP Address", juce::dontSendNotification);
    pathLabel.setText("Local File Path", juce::dontSendNotification);
    browseButton.setButtonText("Browse...");
    browseButton.onClick = [this] { browse(); };

    remoteToggle.setExplicitFocusOrder(1);
    addressField.setExplicitFocusOrder(2);
    browseButton.setExplicitFocusOrder(3);
    pathField.setExplicitFocusOrder(4);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &remoteToggle, &addressLabel, &addressField, &pathLabel, &pathField, &browseButton})
        addAndMakeVisible(child);

    remoteToggle.connect(controller.getConnectToRemoteIp());
    addressField.connect(controller.getNetworkAddress());
    pathField.connect(controller.getFileSearchPath());
    // remoteChanged ignores its arguments and reads the flag afresh, so it gives the same result
    // whatever event calls it.
    controller.getConnectToRemoteIp().addObserver(this, &NetworkGroup::remoteChanged);
}

NetworkGroup::~NetworkGroup() {
    // The observer is removed first, so a later change to the flag no longer calls into this
    // group.
    controller.getConnectToRemoteIp().removeObserver(this, &NetworkGroup::remoteChanged);
    remoteToggle.disconnect();
    addressField.disconnect();
    pathField.disconnect();
}

void NetworkGroup::remoteChanged(foundation::Observable*, foundation::ObservableEvent) {
    const bool remote = controller.getConnectToRemoteIp().value;
    addressLabel.setEnabled(remote);
    pathLabel.setEnabled(remote);
    addressField.setActive(remote);
    pathField.setActive(remote);
    browseButton.setActive(remote);
}

void NetworkGroup::browse() {
    // The chooser is kept in a member because JUCE's asynchronous dialog needs its FileChooser
    // alive until the callback runs; a second browse replaces the previous one.
    chooser = std::make_unique<juce::FileChooser>(
        "Select directory", juce::File::getSpecialLocation(juce::File::userDocumentsDirectory), "");
    chooser->launchAsync(juce::FileBrowserComponent::openMode |
                             juce::FileBrowserComponent::canSelectDirectories,
                         [this](const juce::FileChooser& closed) { folderChosen(closed.getResult()); });
}

void NetworkGroup::folderChosen(const juce::File& folder) {
    // A cancelled dialog yields a default File, which compares equal to juce::File() and leaves
    // the stored path alone.
    if (folder == juce::File())
        return;
    auto& searchPath = controller.getFileSearchPath();
    searchPath.value = folder.getFullPathName().toStdString();
    // notify passes the new path to the value's observers, among them the binding set up in the
    // constructor.
    searchPath.notify();
}

void NetworkGroup::resized() {
    using namespace layout;
    // Left column: the remote toggle, then the address label and field in 0.85 : 1.15; right
    // column: the path label and Browse in halves, with the path field on the row below.
    const auto [left, right] = twoColumns(groupContent(*this));
    remoteToggle.setBounds(rowOf(left, 0));
    const auto [addressLabelArea, addressFieldArea] = split(rowOf(left, 1), 0.85f, 1.15f);
    addressLabel.setBounds(addressLabelArea);
    addressField.setBounds(addressFieldArea);
    const auto [pathLabelArea, browseArea] = split(rowOf(right, 0), 1.0f, 1.0f);
    pathLabel.setBounds(pathLabelArea);
    browseButton.setBounds(browseArea);
    pathField.setBounds(rowOf(right, 1).withTrimmedLeft(4));
}

} // namespace quenlark::lumatrope
