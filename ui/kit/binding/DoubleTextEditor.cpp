/*
 * Lays out two kit text fields in a row, listens to both of them, and keeps a single input filter
 * that both fields share. The filter is owned here through `filter`, while the fields are given
 * only a pointer to it.
 */
#include "ui/kit/binding/DoubleTextEditor.h"

namespace quenlark::foundation {

namespace {
constexpr float rowHeight = 22.0f;
constexpr float fieldGap = 3.0f;
} // namespace

DoubleTextEditor::DoubleTextEditor() {
    // Listening to both fields is what lets Return or a loss of focus in either one notify
    // `changed`.
    for (auto* field : {&first, &second}) {
        addAndMakeVisible(*field);
        field->addListener(this);
    }
    // The default limit; a later setMaxLength replaces the filter.
    setMaxLength(10);
}

DoubleTextEditor::~DoubleTextEditor() {
    // The filter goes before the fields that share it: unhook it first.
    for (auto* field : {&first, &second}) {
        // Removing the listener first keeps a field from reaching this object's handlers while it
        // is being torn down.
        field->removeListener(this);
        field->setInputFilter(nullptr, false);
    }
}

void DoubleTextEditor::setMaxLength(int maximumLength) {
    auto newFilter =
        std::make_unique<juce::TextEditor::LengthAndCharacterRestriction>(maximumLength, "0123456789-");
    // false tells each field not to take ownership. Both fields point at the new filter before the
    // assignment below frees the old one, so neither is ever left pointing at a freed filter.
    first.setInputFilter(newFilter.get(), false);
    second.setInputFilter(newFilter.get(), false);
    filter = std::move(newFilter);
}

void DoubleTextEditor::resized() {
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignItems = juce::FlexBox::AlignItems::center;
    // Each field has flex 1, so the two split the width evenly, at a fixed 22-pixel height centred
    // vertically. A 3-pixel margin on each inner side leaves a 6-pixel gap: a width of 106 gives
    // two fields 50 wide.
    row.items.add(
        juce::FlexItem(first).withFlex(1.0f).withMinHeight(rowHeight).withMaxHeight(rowHeight).withMargin(
            juce::FlexItem::Margin(0.0f, fieldGap, 0.0f, 0.0f)));
    row.items.add(
        juce::FlexItem(second).withFlex(1.0f).withMinHeight(rowHeight).withMaxHeight(rowHeight).withMargin(
            juce::FlexItem::Margin(0.0f, 0.0f, 0.0f, fieldGap)));
    row.performLayout(getLocalBounds());
}

} // namespace quenlark::foundation
