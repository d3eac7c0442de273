/*
 * Binds the render settings controls to the controller's resolution option, custom width and
 * height, and target frame rate. Combo item ids are the preset's index plus one; picking an item
 * stores its option, and optionChanged shows the stored option back, enabling the size fields only
 * for Custom. The size fields follow the stored width and height and write both back on commit,
 * and swap writes the current render size turned on its side. sameAsWindowChanged turns a set
 * sameAsWindow flag into the Same As Window option.
 */
#include "app/preferences/RenderGroup.h"

#include "app/preferences/GroupLayout.h"
#include "foundation/files/ResourceProvider.h"
#include "ui/kit/binding/IntegerText.h"

namespace quenlark::lumatrope {

namespace {

constexpr int renderSizeDigits = 4;
constexpr int swapButtonWidth = 18;

// Returns 0, which JUCE's ComboBox treats as no item, when no preset carries the option.
int itemIdOfOption(ResolutionOption option) {
    const auto& presets = getResolutionPresets();
    for (std::size_t index = 0; index < presets.size(); ++index)
        if (presets[index].option == option)
            return static_cast<int>(index) + 1;
    return 0;
}

void storeInteger(foundation::ObservableValue<int>& value, const juce::String& text) {
    value.value = foundation::parseIntegerPrefix(text.toStdString());
    value.notify();
}

} // namespace

RenderGroup::RenderGroup(ApplicationController& applicationController) : controller(applicationController) {
    setText("Render Settings");
    resolutionLabel.setText("Resolution", juce::dontSendNotification);
    frameRateLabel.setText("Target FPS", juce::dontSendNotification);
    sizeField.setMaxLength(renderSizeDigits);
    // At most three digits; the false argument leaves ownership of the filter with this member,
    // which the destructor unhooks before it goes.
    frameRateField.setInputFilter(&frameRateFilter, false);
    swapButton.setImage(juce::ImageFileFormat::loadFrom(
        juce::File(foundation::getResourcesDirectory().string()).getChildFile("switchArrows.png")));
    swapButton.onClick = [this] { swap(); };

    const auto& presets = getResolutionPresets();
    for (std::size_t index = 0; index < presets.size(); ++index) {
        presetList.addItem(presets[index].label, static_cast<int>(index) + 1);
        // A separator follows the Custom item in the list.
        if (presets[index].option == ResolutionOption::Custom)
            presetList.addSeparator();
    }
    // Delivered once the message loop runs, after the observers below have selected the
    // stored option: it stores that option again, or "Same As Window" for one no preset has.
    presetList.setSelectedItemIndex(0, juce::sendNotificationAsync);

    presetList.setExplicitFocusOrder(1);
    sizeField.setExplicitFocusOrder(2);
    frameRateField.setExplicitFocusOrder(4);
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &resolutionLabel, &presetList, &sizeField, &swapButton, &frameRateLabel, &frameRateField})
        addAndMakeVisible(child);

    presetList.onChange = [this] { presetSelected(); };
    controller.getResolutionOption().addObserver(this, &RenderGroup::optionChanged);
    controller.getManualRenderWidth().addObserver(this, &RenderGroup::sizeChanged);
    controller.getManualRenderHeight().addObserver(this, &RenderGroup::sizeChanged);
    sizeField.changed.addObserver(this, &RenderGroup::sizeCommitted);
    frameRateField.connect(controller.getTargetFrameRate());
    controller.getSameAsWindow().addObserver(this, &RenderGroup::sameAsWindowChanged);
}

RenderGroup::~RenderGroup() {
    // Cleared first, so no change from the preset list reaches presetSelected while the group is
    // torn down.
    presetList.onChange = nullptr;
    controller.getSameAsWindow().removeObserver(this, &RenderGroup::sameAsWindowChanged);
    frameRateField.disconnect();
    frameRateField.setInputFilter(nullptr, false);
    sizeField.changed.removeObserver(this, &RenderGroup::sizeCommitted);
    controller.getManualRenderHeight().removeObserver(this, &RenderGroup::sizeChanged);
    controller.getManualRenderWidth().removeObserver(this, &RenderGroup::sizeChanged);
    controller.getResolutionOption().removeObserver(this, &RenderGroup::optionChanged);
}

void RenderGroup::presetSelected() {
    const auto& presets = getResolutionPresets();
    // With nothing selected the index is -1, which max turns into 0, the first preset.
    const int index = std::max(0, presetList.getSelectedItemIndex());
    // An index past the preset list stores nothing.
    if (static_cast<std::size_t>(index) >= presets.size())
        return;
    auto& option = controller.getResolutionOption();
    option.value = presets[static_cast<std::size_t>(index)].option;
    option.notify();
}

void RenderGroup::optionChanged(foundation::Observable*, foundation::ObservableEvent) {
    const auto option = controller.getResolutionOption().value;
    sizeField.getFirstField().setActive(option == ResolutionOption::Custom);
    sizeField.getSecondField().setActive(option == ResolutionOption::Custom);
    // With item id 0 the list keeps its selection; the asynchronous selection of item 0 from the
    // constructor is what stores a replacement option.
    if (const int itemId = itemIdOfOption(option); itemId != 0)
        presetList.setSelectedId(itemId, juce::sendNotificationAsync);
    // Swapping is available for every option but Same As Window.
    swapButton.setActive(option != ResolutionOption::SameAsWindow);
}

void RenderGroup::sizeChanged(foundation::Observable*, foundation::ObservableEvent) {
    sizeField.getFirstField().setText(juce::String(controller.getManualRenderWidth().value), false);
    sizeField.getSecondField().setText(juce::String(controller.getManualRenderHeight().value), false);
}

// Only Changed events store the fields; other events from the size editor are ignored.
void RenderGroup::sizeCommitted(foundation::Observable*, foundation::ObservableEvent event) {
    if (event == foundation::ObservableEvent::Changed)
        storeSizeFields();
}

void RenderGroup::storeSizeFields() {
    const auto width = sizeField.getFirstField().getText();
    const auto height = sizeField.getSecondField().getText();
    storeInteger(controller.getManualRenderWidth(), width);
    storeInteger(controller.getManualRenderHeight(), height);
}

// The size the current option renders at, turned on its side as a custom size.
void RenderGroup::swap() {
    // For a 1920 × 1080 render size the width field gets 1080 and the height field 1920.
    const auto size = getRenderSize(controller, {0, 0});
    sizeField.getFirstField().setText(juce::String(size.y));
    sizeField.getSecondField().setText(juce::String(size.x));
    presetList.setSelectedId(itemIdOfOption(ResolutionOption::Custom), juce::sendNotificationAsync);
    // The swapped width and height are stored at once, while Custom is only selected once the
    // asynchronous list notification arrives.
    storeSizeFields();
}

void RenderGroup::sameAsWindowChanged(foundation::Observable*, foundation::ObservableEvent) {
    auto& sameAsWindow = controller.getSameAsWindow();
    if (!sameAsWindow.value)
        return;
    // The flag is cleared before the option is set; its own notify calls this method again, which
    // returns at once because the flag is false.
    sameAsWindow.value = false;
    sameAsWindow.notify();
    auto& option = controller.getResolutionOption();
    option.value = ResolutionOption::SameAsWindow;
    option.notify();
}

void RenderGroup::resized() {
    using namespace layout;
    const auto content = groupContent(*this);
    // Every row splits 0.9 : 3.4, so the preset list, size fields and frame rate field line up in
    // one column.
    const auto [resolutionLabelArea, presetArea] = split(rowOf(content, 0), 0.9f, 3.4f);
    resolutionLabel.setBounds(resolutionLabelArea);
    presetList.setBounds(presetArea);
    auto sizeArea = split(rowOf(content, 1), 0.9f, 3.4f).second;
    // The swap button takes the last 18 pixels of the size row; the two size fields share the
    // rest.
    swapButton.setBounds(sizeArea.removeFromRight(swapButtonWidth));
    sizeField.setBounds(sizeArea);
    const auto [frameRateLabelArea, frameRateArea] = split(rowOf(content, 2), 0.9f, 3.4f);
    frameRateLabel.setBounds(frameRateLabelArea);
    frameRateField.setBounds(frameRateArea);
}

} // namespace quenlark::lumatrope
