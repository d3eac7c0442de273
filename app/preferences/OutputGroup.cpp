/*
 * Edits the geometry and flags of one output window, picked by the observable windowIndex from the
 * window manager's list. windowIndexChanged binds the two window toggles and observes the window's
 * rect string; rectChanged copies that string's four numbers into the position and size fields.
 * Committed edits go through geometryCommitted, which checks the typed state and either stores it
 * or restores the fields. Setting the index to -1 in the destructor releases the window before the
 * remaining observers go.
 */
#include "app/preferences/OutputGroup.h"

#include "app/preferences/GroupLayout.h"
#include "app/windows/WindowText.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <spdlog/spdlog.h>

namespace quenlark::lumatrope {

namespace {

// Longest text each position field and each size field accepts.
constexpr int positionDigits = 5;
constexpr int windowSizeDigits = 4;

// The numbers of a window-state text: the default state's "100 100, 640 480" shows 100,
// not "100,".
juce::StringArray rectTokens(const std::string& rect) {
    juce::StringArray tokens;
    tokens.addTokens(juce::String(rect), " ,", "");
    // A comma followed by a space leaves an empty token between them; dropping it leaves four
    // numbers for a well-formed state.
    tokens.removeEmptyStrings();
    return tokens;
}

} // namespace

OutputGroup::OutputGroup(ApplicationController& applicationController) : controller(applicationController) {
    setText("Main Window");
    positionLabel.setText("Position", juce::dontSendNotification);
    sizeLabel.setText("Size", juce::dontSendNotification);
    positionField.setMaxLength(positionDigits);
    sizeField.setMaxLength(windowSizeDigits);
    onTopToggle.setButtonText("Always on Top");
    linkToggle.setButtonText("Link Main Volume to Opacity");
    checkerboardToggle.setButtonText("Checkerboard Background");
    // Keeps the settings window above the output window that has just come to the top.
    onTopToggle.onClick = [this] {
        if (onTopToggle.getToggleState())
            if (auto* top = getTopLevelComponent())
                top->toFront(true);
    };

    positionField.setExplicitFocusOrder(1);
    sizeField.setExplicitFocusOrder(2);
    onTopToggle.setExplicitFocusOrder(3);
    linkToggle.setExplicitFocusOrder(5);
    checkerboardToggle.setExplicitFocusOrder(6);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&positionLabel, &positionField, &sizeLabel, &sizeField,
                                                 &onTopToggle, &linkToggle, &checkerboardToggle})
        addAndMakeVisible(child);

    checkerboardToggle.connect(controller.getCheckerboardBackground());
    windowIndex.addObserver(this, &OutputGroup::windowIndexChanged);
    positionField.changed.addObserver(this, &OutputGroup::geometryCommitted);
    sizeField.changed.addObserver(this, &OutputGroup::geometryCommitted);
}

OutputGroup::~OutputGroup() {
    // Notifying -1 runs windowIndexChanged, whose releaseWindow stops observing the rect and
    // disconnects the window toggles before this group's own observers are removed.
    windowIndex.value = -1;
    windowIndex.notify();
    windowIndex.removeObserver(this, &OutputGroup::windowIndexChanged);
    positionField.changed.removeObserver(this, &OutputGroup::geometryCommitted);
    sizeField.changed.removeObserver(this, &OutputGroup::geometryCommitted);
    checkerboardToggle.disconnect();
}

void OutputGroup::releaseWindow() {
    if (window == nullptr)
        return;
    // Undoes every link windowIndexChanged made to the window, then drops the group's shared
    // reference to it.
    window->rect.removeObserver(this, &OutputGroup::rectChanged);
    onTopToggle.disconnect();
    linkToggle.disconnect();
    window.reset();
}

void OutputGroup::windowIndexChanged(foundation::Observable*, foundation::ObservableEvent) {
    // Released first, so switching to another index, or to one out of range, never leaves links to
    // the previous window.
    releaseWindow();
    const int index = windowIndex.value;
    if (index < 0)
        return;
    const auto& windows = controller.getWindowManager().getWindows();
    // An index beyond the window count leaves the group without a window, so rectChanged and
    // geometryCommitted return early.
    if (static_cast<std::size_t>(index) >= windows.size())
        return;
    window = windows[static_cast<std::size_t>(index)];
    window->rect.addObserver(this, &OutputGroup::rectChanged);
    onTopToggle.connect(window->alwaysOnTop);
    linkToggle.connect(window->linkFader);
}

void OutputGroup::rectChanged(foundation::Observable*, foundation::ObservableEvent) {
    if (window == nullptr)
        return;
    const auto tokens = rectTokens(window->rect.value);
    // Any state that does not split into exactly four numbers leaves the fields as they are.
    if (tokens.size() != 4)
        return;
    // Tokens go in stored order: position x and y, then width and height.
    positionField.getFirstField().setText(tokens[0], false);
    positionField.getSecondField().setText(tokens[1], false);
    sizeField.getFirstField().setText(tokens[2], false);
    sizeField.getSecondField().setText(tokens[3], false);
}

// Stored as typed when the four fields name a place with an area; otherwise (a field left
// empty, a side of 0) the fields go back to the window's place. The window refuses, in
// turn, a place too small for a picture below its menu bar.
void OutputGroup::geometryCommitted(foundation::Observable*, foundation::ObservableEvent event) {
    // Only Changed events commit; other events from the fields, and any edit without a window, do
    // nothing.
    if (event != foundation::ObservableEvent::Changed || window == nullptr)
        return;
    const juce::StringArray fields{positionField.getFirstField().getText(),
                                   positionField.getSecondField().getText(),
                                   sizeField.getFirstField().getText(), sizeField.getSecondField().getText()};
    // Fields "100", "200", "640", "480" join into "100 200 640 480", the same layout rectTokens
    // reads back.
    const auto typed = fields.joinIntoString(" ").toStdString();
    if (!readWindowState(typed)) {
        spdlog::warn("The output window cannot take the place \"{}\": it stays at \"{}\"", typed,
                     window->rect.value);
        // Refills all four fields from the stored state, undoing the rejected edit.
        rectChanged(nullptr, foundation::ObservableEvent::Changed);
        return;
    }
    window->rect.value = typed;
    // notify passes the new state to the rect's observers, this group's rectChanged included,
    // which rewrites the fields with the same numbers.
    window->rect.notify();
}

void OutputGroup::resized() {
    using namespace layout;
    // Left column: position and size labels with their fields in 0.9 : 1.1, the fields pulled in
    // 10 pixels from the centre; right column: the three toggles, each indented 10 pixels.
    const auto [left, right] = twoColumns(groupContent(*this));
    const auto [positionLabelArea, positionFieldArea] = split(rowOf(left, 0), 0.9f, 1.1f);
    positionLabel.setBounds(positionLabelArea);
    positionField.setBounds(positionFieldArea.withTrimmedRight(10));
    const auto [sizeLabelArea, sizeFieldArea] = split(rowOf(left, 1), 0.9f, 1.1f);
    sizeLabel.setBounds(sizeLabelArea);
    sizeField.setBounds(sizeFieldArea.withTrimmedRight(10));
    onTopToggle.setBounds(rowOf(right, 0).withTrimmedLeft(10));
    linkToggle.setBounds(rowOf(right, 1).withTrimmedLeft(10));
    checkerboardToggle.setBounds(rowOf(right, 2).withTrimmedLeft(10));
}

} // namespace quenlark::lumatrope
