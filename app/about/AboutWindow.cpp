/*
 * Builds the About window: a content component filled from an ApplicationInfo and laid out at a
 * fixed scale, and a document window that shows that component without owning it. The constructor
 * fills the labels, and resized() stacks the children downward from a running y. The window
 * listens to mouse events on the content and all its children, so a press anywhere that is not on
 * a button drags the window.
 */
#include "app/about/AboutWindow.h"

#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

namespace quenlark::foundation {

namespace {

const juce::Colour background{31, 33, 32};
constexpr int width = 426;
constexpr int height = 320;

const char* const rightsNotice = "\u00a9 2018-2026 Quenlark\nAll rights reserved.";
const char* const contributorsLine = "The Quenlark team, the Lumatrope testers, the JUCE and FFmpeg projects";

} // namespace

AboutWindowComponent::AboutWindowComponent(const ApplicationInfo& info) {
    // The logo comes only from a BaseLookAndFeel; with any other look-and-feel the image is empty.
    const auto* kitLook = dynamic_cast<const BaseLookAndFeel*>(&getLookAndFeel());
    // Large logos shrink to fit and are centred; small ones keep their own size.
    logo.setImage(kitLook != nullptr ? kitLook->getLogo() : juce::Image(),
                  juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    name.setText(juce::String::fromUTF8(info.name.c_str()), juce::dontSendNotification);
    version.setText(versionText(info), juce::dontSendNotification);
    rights.setText(juce::String::fromUTF8(rightsNotice), juce::dontSendNotification);
    contributors.setText(contributorsLine, juce::dontSendNotification);
    contributors.setFont(kitFont(contributors, FontWeight::light, 15.0f));
    for (auto* label : {&version, &rights, &contributors})
        label->setJustificationType(juce::Justification::centred);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&logo, &name, &version, &rights, &contributors})
        addAndMakeVisible(child);
    setSize(576, 432);
}

juce::String AboutWindowComponent::versionText(const ApplicationInfo& info) {
    return "Version " + juce::String(info.major) + "." + juce::String(info.minor) + "." +
           juce::String(info.patch) + " (" + juce::String(info.build) + ")";
}

void AboutWindowComponent::paint(juce::Graphics& g) {
    g.fillAll(background);
}

void AboutWindowComponent::resized() {
    // The logo takes the top 43% of the height: at 320 high, 137.6 rounds to 138.
    const int logoBottom = juce::roundToInt(static_cast<float>(getHeight()) * 0.43f);
    logo.setBounds(0, 0, getWidth(), logoBottom);
    // The name overlaps the logo's lower band by 24 px. At 320 high, y starts at 114.
    int y = logoBottom - 24;
    // Each child is placed in call order. It spans the width less an inset on both sides, never
    // below zero, and moves y down by its height.
    const auto place = [&](juce::Component& component, int componentHeight, int inset = 0) {
        component.setBounds(inset, y, std::max(0, getWidth() - 2 * inset), componentHeight);
        y += componentHeight;
    };
    place(name, 52);
    place(version, 22);
    // Traced at 320 high: name 114–166, version 166–188, a gap to 199, rights 199–229, a gap to
    // 244, contributors 244–288.
    y += 11;
    place(rights, 30);
    y += 15;
    place(contributors, 44, 12);
}

AboutWindow::AboutWindow(const ApplicationInfo& info)
    : juce::DocumentWindow({}, background, juce::DocumentWindow::closeButton), content(info) {
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    // The window does not delete the member. Passing false keeps the window from resizing to the
    // content's 576 x 432.
    setContentNonOwned(&content, false);
    // Passing true also delivers presses from the labels and the logo to this window's mouseDown
    // and mouseDrag.
    content.addMouseListener(this, true);
    centreWithSize(width, height);
    setAlwaysOnTop(true);
}

// The content is a member: the window lets go of it before it goes.
AboutWindow::~AboutWindow() {
    content.removeMouseListener(this);
    clearContentComponent();
}

void AboutWindow::closeButtonPressed() {
    // Hiding keeps the window alive, so the About command can show it again.
    setVisible(false);
}

void AboutWindow::mouseDown(const juce::MouseEvent& event) {
    // Each drag is measured from this position rather than the current one, so movement does not
    // build up between events.
    positionAtPress = getPosition();
    // Presses that start on a button do not drag, so the button still clicks.
    dragging = dynamic_cast<juce::Button*>(event.originalComponent) == nullptr;
}

void AboutWindow::mouseDrag(const juce::MouseEvent& event) {
    if (dragging)
        setTopLeftPosition(positionAtPress + event.getOffsetFromDragStart());
}

} // namespace quenlark::foundation
