/*
 * Adds multi-row selection and copying to a JUCE list box, taking each selected row's text from
 * the model's getNameForRow. Without a model, the copied text is empty.
 */
#include "app/console/CopyableListBox.h"

namespace quenlark::foundation {

CopyableListBox::CopyableListBox(juce::ListBoxModel* rowsModel) : juce::ListBox({}, rowsModel) {
    setMultipleSelectionEnabled(true);
}

juce::String CopyableListBox::getSelectedRowsText() {
    juce::String text;
    auto* rowsModel = getModel();
    if (rowsModel == nullptr)
        return text;
    const auto selection = getSelectedRows();
    // SparseSet indexing visits the selected rows in ascending order, so the text follows list
    // order, and the last row also ends with a newline.
    for (int index = 0; index < selection.size(); ++index)
        text << rowsModel->getNameForRow(selection[index]) << "\n";
    return text;
}

bool CopyableListBox::keyPressed(const juce::KeyPress& key) {
    // Ctrl+C is handled and consumed here; every other key goes to the list's own handling.
    if (key == juce::KeyPress('c', juce::ModifierKeys::ctrlModifier, 0)) {
        juce::SystemClipboard::copyTextToClipboard(getSelectedRowsText());
        return true;
    }
    return juce::ListBox::keyPressed(key);
}

} // namespace quenlark::foundation
