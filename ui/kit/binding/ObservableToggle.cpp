/*
 * Binds buttons to observables: ObservableToggle mirrors an observable bool and writes its state
 * back on each click, and ObservableTextButton fires a bang when clicked. Each listens to itself,
 * from its constructor until its destructor.
 */
#include "ui/kit/binding/ObservableToggle.h"

namespace quenlark::foundation {

ObservableToggle::ObservableToggle() {
    addListener(this);
}

ObservableToggle::~ObservableToggle() {
    disconnect();
    removeListener(this);
}

void ObservableToggle::connect(ObservableValue<bool>& value) {
    disconnect();
    connected = &value;
    value.addObserver(this, &ObservableToggle::observableChanged);
}

void ObservableToggle::disconnect() {
    if (connected == nullptr)
        return;
    connected->removeObserver(this, &ObservableToggle::observableChanged);
    connected = nullptr;
}

void ObservableToggle::observableChanged(Observable*, ObservableEvent) {
    if (connected != nullptr)
        setToggleState(connected->value, juce::dontSendNotification);
}

void ObservableToggle::buttonClicked(juce::Button*) {
    if (connected == nullptr)
        return;
    // Stores the state the button shows after the click and notifies even when that state equals
    // the old value.
    connected->value = getToggleState();
    connected->notify();
}

ObservableTextButton::ObservableTextButton() {
    addListener(this);
}

ObservableTextButton::~ObservableTextButton() {
    removeListener(this);
}

void ObservableTextButton::buttonClicked(juce::Button*) {
    // With no bang set a click notifies nothing here, though an onClick set by the owner still
    // runs.
    if (bang != nullptr)
        bang->notify();
}

} // namespace quenlark::foundation
