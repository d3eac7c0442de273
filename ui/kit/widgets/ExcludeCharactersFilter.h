#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// Removes the given characters from everything typed or pasted into a text field.
class ExcludeCharactersFilter : public juce::TextEditor::InputFilter {
  public:
    explicit ExcludeCharactersFilter(juce::String charactersToExclude)
        : excluded(std::move(charactersToExclude)) {}

    juce::String filterNewText(juce::TextEditor&, const juce::String& newInput) override {
        return newInput.removeCharacters(excluded);
    }

  private:
    juce::String excluded;
};

} // namespace quenlark::foundation
