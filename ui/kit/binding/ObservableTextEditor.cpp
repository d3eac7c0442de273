/*
 * Implements the binding of a kit text field to an observable value. The toText and fromText
 * overloads, picked by T, convert between the value and the field's text, and explicit
 * instantiations build the int and std::string versions that the header declares extern.
 */
#include "ui/kit/binding/ObservableTextEditor.h"

#include "ui/kit/binding/IntegerText.h"

namespace quenlark::foundation {

namespace {

juce::String toText(int value) {
    return juce::String(value);
}

juce::String toText(const std::string& value) {
    // The length is passed explicitly, so the string's bytes are read as UTF-8 up to its size.
    return juce::String::fromUTF8(value.data(), static_cast<int>(value.size()));
}

void fromText(const juce::String& text, int& value) {
    // parseIntegerPrefix reads only the leading number: "12abc" stores 12, empty text stores 0,
    // and an out-of-range number clamps to INT_MAX or INT_MIN.
    value = parseIntegerPrefix(text.toStdString());
}

void fromText(const juce::String& text, std::string& value) {
    value = text.toStdString();
}

} // namespace

template <typename T>
ObservableTextEditor<T>::ObservableTextEditor() {
    // The field listens to itself, so its own Return and focus-loss events can commit.
    addListener(this);
}

template <typename T>
ObservableTextEditor<T>::~ObservableTextEditor() {
    disconnect();
    removeListener(this);
}

template <typename T>
void ObservableTextEditor<T>::connect(ObservableValue<T>& value) {
    // Disconnecting first means the field is never registered as an observer of two values at
    // once.
    disconnect();
    connected = &value;
    value.addObserver(this, &ObservableTextEditor::observableChanged);
}

template <typename T>
void ObservableTextEditor<T>::disconnect() {
    if (connected == nullptr)
        return;
    // The same object and member pointer as in connect, so the removal matches that registration.
    connected->removeObserver(this, &ObservableTextEditor::observableChanged);
    connected = nullptr;
}

template <typename T>
void ObservableTextEditor<T>::observableChanged(Observable*, ObservableEvent) {
    if (connected != nullptr)
        setText(toText(connected->value), false);
}

template <typename T>
void ObservableTextEditor<T>::commit() {
    if (connected == nullptr)
        return;
    fromText(getText(), connected->value);
    // Notifies even when the parsed value equals the old one; the observers, this field included,
    // then show the value as stored.
    connected->notify();
}

// Only these two instantiations exist; any other T fails to link.
template class ObservableTextEditor<int>;
template class ObservableTextEditor<std::string>;

} // namespace quenlark::foundation
