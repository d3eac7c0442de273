/*
 * Shows console messages as list rows. Each message from the console listener is split into rows,
 * appended, trimmed to the newest maximumRows and scrolled into view. The component is the list's
 * own model, so the list asks it for the row count, the painting and the row names. The listener
 * and the trash-image observer are added in the constructor and removed in the destructor.
 */
#include "app/console/ConsoleComponent.h"

#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

#include <algorithm>

namespace quenlark::foundation {

namespace {

// Falls back to an empty image when the look-and-feel is not a BaseLookAndFeel. The header then
// has no image, and every click on it counts as a header click.
juce::Image trashIconOf(const juce::Component& component) {
    const auto* lookAndFeel = dynamic_cast<const BaseLookAndFeel*>(&component.getLookAndFeel());
    return lookAndFeel != nullptr ? lookAndFeel->getTrashIcon() : juce::Image();
}

constexpr int listInset = 3;
const juce::Colour selectedRowColour{45, 62, 85};
} // namespace

// list is declared before header, so it is built first. The trash icon is read once, here.
ConsoleComponent::ConsoleComponent() : list(this), header("Console Log", trashIconOf(*this)) {
    addAndMakeVisible(header);
    addAndMakeVisible(list);
    header.imageClicked.addObserver(this, &ConsoleComponent::imageClicked);
    messageListener =
        Console::addMessageListener([this](const ConsoleMessage& message) { addMessage(message); });
}

ConsoleComponent::~ConsoleComponent() {
    Console::removeMessageListener(messageListener);
    header.imageClicked.removeObserver(this, &ConsoleComponent::imageClicked);
}

// A message that yields no rows, such as one with empty text, changes nothing. Otherwise rows are
// appended, the oldest dropped, and then the list refreshes and scrolls to the last row.
void ConsoleComponent::addMessage(const ConsoleMessage& message) {
    auto newRows = makeConsoleRows(
        message, [this](FontWeight weight, float height) { return kitFont(*this, weight, height); });
    if (newRows.empty())
        return;
    rows.insert(rows.end(), newRows.begin(), newRows.end());
    dropOldestRows();
    list.updateContent();
    list.scrollToEnsureRowIsOnscreen(static_cast<int>(rows.size()) - 1);
}

// With 5003 rows, 3 are dropped. A selection of rows 1 to 5, the range [1,6), shifts to [-2,3) and
// is clipped to [0,3). A range ending at or before 0 held only dropped rows and is discarded.
void ConsoleComponent::dropOldestRows() {
    if (rows.size() <= maximumRows)
        return;
    const auto dropped = static_cast<int>(rows.size() - maximumRows);
    rows.erase(rows.begin(), rows.begin() + dropped);
    juce::SparseSet<int> selection;
    const auto selected = list.getSelectedRows();
    for (int index = 0; index < selected.getNumRanges(); ++index) {
        const auto range = selected.getRange(index) - dropped;
        if (range.getEnd() > 0)
            selection.addRange(range.withStart(std::max(0, range.getStart())));
    }
    // Set without notification, so trimming does not look like a selection change.
    list.setSelectedRows(selection, juce::dontSendNotification);
}

void ConsoleComponent::clear() {
    rows.clear();
    list.updateContent();
    list.deselectAllRows();
}

void ConsoleComponent::resized() {
    auto bounds = getLocalBounds();
    header.setBounds(bounds.removeFromTop(headerHeight));
    list.setBounds(bounds.reduced(listInset));
}

int ConsoleComponent::getNumRows() {
    return static_cast<int>(rows.size());
}

// Rows outside the current range paint nothing. The prefix is drawn here, but getNameForRow leaves
// it out.
void ConsoleComponent::paintListBoxItem(int rowNumber, juce::Graphics& g, int width, int height,
                                        bool rowIsSelected) {
    if (rowNumber < 0 || rowNumber >= getNumRows())
        return;
    const auto& row = rows[static_cast<std::size_t>(rowNumber)];
    if (rowIsSelected)
        g.fillAll(selectedRowColour);
    g.setColour(row.colour);
    g.setFont(row.font);
    g.drawText(row.prefix + row.text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

// Returns the text without its time stamp or indentation; this is what Ctrl+C in the list copies.
juce::String ConsoleComponent::getNameForRow(int rowNumber) {
    if (rowNumber < 0 || rowNumber >= getNumRows())
        return {};
    return rows[static_cast<std::size_t>(rowNumber)].text;
}

void ConsoleComponent::backgroundClicked(const juce::MouseEvent&) {
    list.deselectAllRows();
}

// Only Changed events clear the list.
void ConsoleComponent::imageClicked(Observable*, ObservableEvent event) {
    if (event == ObservableEvent::Changed)
        clear();
}

} // namespace quenlark::foundation
