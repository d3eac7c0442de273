#pragma once

#include "foundation/observable/ObservableBang.h"
#include "foundation/observable/ObservableValue.h"
#include "ui/kit/widgets/Buttons.h"

namespace quenlark::foundation {

// A kit toggle bound to an observable bool: it shows the value whenever it changes, and a
// click stores the new state and notifies, even when the value already had that state.
// Destroying the toggle detaches it from the value.
class ObservableToggle : public ToggleButton, private juce::Button::Listener {
  public:
    ObservableToggle();
    ~ObservableToggle() override;

    // Shows the value at once; a toggle already connected is disconnected first.
    void connect(ObservableValue<bool>& value);
    void disconnect();

    void observableChanged(Observable* source, ObservableEvent event);

  private:
    void buttonClicked(juce::Button*) override;

    ObservableValue<bool>* connected = nullptr;
};

// A kit button that notifies a bang when clicked. The owner may also give it an onClick.
class ObservableTextButton : public TextButton, private juce::Button::Listener {
  public:
    ObservableTextButton();
    ~ObservableTextButton() override;

    // The bang to notify, or null for none. Not owned.
    void setBang(ObservableBang* newBang) { bang = newBang; }

  private:
    void buttonClicked(juce::Button*) override;

    ObservableBang* bang = nullptr;
};

} // namespace quenlark::foundation
