#pragma once

#include "foundation/observable/ObservableValue.h"
#include "ui/kit/widgets/TextEditor.h"

#include <string>

namespace quenlark::foundation {

// A kit text field bound to an observable value (int or std::string). The field shows the
// value whenever it changes; Return or leaving the field commits the text: it is stored,
// the value notifies (even when nothing changed), and the field then shows the value as
// stored ("12abc" commits 12). Destroying the field detaches it from the value, which must
// outlive the connection.
template <typename T>
class ObservableTextEditor : public TextEditor, private juce::TextEditor::Listener {
  public:
    ObservableTextEditor();
    ~ObservableTextEditor() override;

    // Shows the value at once; a field already connected is disconnected first.
    void connect(ObservableValue<T>& value);
    void disconnect();

    void observableChanged(Observable* source, ObservableEvent event);

  private:
    void textEditorReturnKeyPressed(juce::TextEditor&) override { commit(); }
    void textEditorFocusLost(juce::TextEditor&) override { commit(); }
    void commit();

    ObservableValue<T>* connected = nullptr;
};

extern template class ObservableTextEditor<int>;
extern template class ObservableTextEditor<std::string>;

} // namespace quenlark::foundation
