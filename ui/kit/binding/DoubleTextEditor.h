#pragma once

#include "foundation/observable/ObservableBang.h"
#include "ui/kit/widgets/TextEditor.h"

#include <memory>

namespace quenlark::foundation {

// Two numeric fields side by side (a position's X and Y, a size's width and height). Return
// or leaving either field notifies `changed`; the owner reads and writes the texts itself.
// Both fields accept only digits and '-', at most 10 characters until setMaxLength.
class DoubleTextEditor : public juce::Component, private juce::TextEditor::Listener {
  public:
    DoubleTextEditor();
    ~DoubleTextEditor() override;

    void setMaxLength(int maximumLength);

    TextEditor& getFirstField() { return first; }
    TextEditor& getSecondField() { return second; }

    void resized() override;

    ObservableBang changed;

  private:
    void textEditorReturnKeyPressed(juce::TextEditor&) override { changed.notify(); }
    void textEditorFocusLost(juce::TextEditor&) override { changed.notify(); }

    TextEditor first;
    TextEditor second;
    std::unique_ptr<juce::TextEditor::LengthAndCharacterRestriction> filter;
};

} // namespace quenlark::foundation
