#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::foundation {

// A list with several rows selectable, whose Ctrl+C puts the selected rows' names on the
// clipboard, in row order, each followed by a newline.
class CopyableListBox : public juce::ListBox {
  public:
    explicit CopyableListBox(juce::ListBoxModel* rowsModel);

    // The text Ctrl+C copies.
    juce::String getSelectedRowsText();

    bool keyPressed(const juce::KeyPress& key) override;
};

} // namespace quenlark::foundation
