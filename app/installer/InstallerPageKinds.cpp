/*
 * Lays out and drives the installer's page kinds: a logo page, a text page, a video page, an
 * action page with a busy bar and a yes/no page. setUpLabel makes each label and records its
 * intended font height as a property. Each resized then calls fitLabel, which goes back to that
 * height and shrinks or wraps the text to fit the width. fitLabel returns the height the label
 * should get. Pages move on through their window: the action page schedules the next page when it
 * is shown, and either answer of the yes/no page shows the next one.
 */
#include "app/installer/InstallerPageKinds.h"

#include "app/installer/InstallerWindow.h"
#include "foundation/livesetup/RunningLive.h"
#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

namespace quenlark::foundation {

namespace {

constexpr int pageInset = 25;
constexpr int buttonHeight = 22;
constexpr int narrowestButton = 88;

// The height is kept on each label so that fitLabel always starts from the intended height;
// shrinking the label's current font instead would shrink it further on every resize.
const juce::Identifier baseFontHeight("baseFontHeight");

void setUpLabel(juce::Component& page, juce::Label& label, const juce::String& text, float fontHeight,
                juce::Justification justification = juce::Justification::centred) {
    label.setText(text, juce::dontSendNotification);
    label.setFont(kitFont(label, FontWeight::light, fontHeight));
    label.getProperties().set(baseFontHeight, fontHeight);
    label.setJustificationType(justification);
    // A minimum horizontal scale of 1 keeps the label from squeezing text sideways, which leaves
    // all fitting to fitLabel.
    label.setMinimumHorizontalScale(1.0f);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    page.addAndMakeVisible(label);
}

// Fits a label to `width`: a text with line breaks gets a font small enough for its widest
// line, so that its lines stay as written; a text without them wraps. The result is the
// height its lines take, at most `mostHeight`.
int fitLabel(juce::Label& label, int width, int mostHeight) {
    const auto border = label.getBorderSize();
    const auto textWidth = float(width - border.getLeftAndRight());
    auto font = kitFont(label, FontWeight::light, float(label.getProperties()[baseFontHeight]));
    const auto lines = juce::StringArray::fromLines(label.getText());
    if (lines.size() > 1) {
        float widest = 0.0f;
        for (const auto& line : lines)
            widest = std::max(widest, font.getStringWidthFloat(line));
        // Example: a widest line of 500 px in a text width of 400 px scales a 37 px font to 29.6
        // px, so every line fits unbroken.
        if (widest > textWidth)
            font.setHeight(font.getHeight() * textWidth / widest);
    }
    label.setFont(font);
    // The text is laid out at the final font to count its lines: the bounding height divided by
    // the font height, rounded, and at least 1 for an empty text.
    juce::GlyphArrangement arrangement;
    arrangement.addJustifiedText(font, label.getText(), 0.0f, 0.0f, textWidth, juce::Justification::left);
    const auto lineCount =
        std::max(1, juce::roundToInt(arrangement.getBoundingBox(0, -1, true).getHeight() / font.getHeight()));
    const auto height = int(std::ceil(float(lineCount) * font.getHeight())) + border.getTopAndBottom();
    return std::min(mostHeight, height);
}

int buttonWidth(juce::TextButton& button) {
    // Every button is at least 88 px wide; it gets more only when its text needs more at a height
    // of 22 px.
    return std::max(narrowestButton, button.getBestWidthForHeight(buttonHeight));
}

} // namespace

InstallerIconComponent::InstallerIconComponent(const juce::String& titleText, const juce::String& messageText,
                                               const juce::String& buttonText) {
    setUpLabel(*this, title, titleText, 37.0f);
    setUpLabel(*this, message, messageText, 19.0f);
    button.setButtonText(buttonText);
    addAndMakeVisible(button);
}

void InstallerIconComponent::resized() {
    auto area = getLocalBounds().reduced(pageInset);
    const auto fullHeight = area.getHeight();
    // The space for the button ends 74% of the way down the inset area; the button is centred
    // between the message's bottom and that line.
    const auto bottomOfButtonSpace = area.getY() + fullHeight * 74 / 100;
    // The top 45% holds the logo, which paint draws centred there.
    logoArea = area.removeFromTop(fullHeight * 45 / 100).toFloat();
    title.setBounds(area.removeFromTop(fitLabel(title, area.getWidth(), 61)));
    area.removeFromTop(3);
    message.setBounds(area.removeFromTop(fitLabel(message, area.getWidth(), 66)));
    const auto width = buttonWidth(button);
    const auto buttonCentreY = (message.getBottom() + bottomOfButtonSpace) / 2;
    button.setBounds(getWidth() / 2 - width / 2, buttonCentreY - buttonHeight / 2, width, buttonHeight);
}

void InstallerIconComponent::paint(juce::Graphics& g) {
    // Nothing is drawn under a look-and-feel other than BaseLookAndFeel.
    if (const auto* look = dynamic_cast<const BaseLookAndFeel*>(&getLookAndFeel()))
        g.drawImage(look->getLogo(), logoArea, juce::RectanglePlacement::centred);
}

InstallerTextComponent::InstallerTextComponent(const juce::String& messageText) {
    setUpLabel(*this, message, messageText, 37.0f);
}

void InstallerTextComponent::resized() {
    const auto side = pageInset + getWidth() / 24;
    // The result is not used here: the call only sets the font, and the label takes the full
    // height less 50 px.
    fitLabel(message, getWidth() - 2 * side, getHeight());
    message.setBounds(side, pageInset, getWidth() - 2 * side, getHeight() - 50);
}

InstallerVideoComponent::InstallerVideoComponent(const juce::String& messageText,
                                                 std::filesystem::path videoFile)
    : videoPath(std::move(videoFile)) {
    setUpLabel(*this, message, messageText, 19.0f, juce::Justification::centredBottom);
    video.setComponentID("video");
    addAndMakeVisible(video);
}

void InstallerVideoComponent::resized() {
    auto area = getLocalBounds().reduced(pageInset);
    area.removeFromTop(22);
    message.setBounds(area.removeFromTop(fitLabel(message, area.getWidth(), 44)));
    area.removeFromTop(12);
    video.setBounds(area.withTrimmedBottom(24));
}

void InstallerVideoComponent::pageShown() {
    video.play(videoPath);
}

void InstallerVideoComponent::stopWaiting() {
    video.release();
}

InstallerActionComponent::InstallerActionComponent(const juce::String& titleText) {
    setUpLabel(*this, title, titleText, 37.0f);
    progressBar.setPercentageDisplay(false);
    addAndMakeVisible(progressBar);
}

void InstallerActionComponent::resized() {
    const auto top = getHeight() * 35 / 100;
    title.setBounds(0, top, getWidth(), fitLabel(title, getWidth(), 66));
    progressBar.setBounds(getWidth() / 2 - 75, title.getBottom() + 8, 150, 8);
}

void InstallerActionComponent::pageShown() {
    // The next page is scheduled before the action runs, so the page moves on after 1300 ms even
    // when the action is skipped because no Live runs.
    getWindow()->scheduleShowNext(moveOnDelay);
    // The action runs only while the page is on screen and, for pages that need Live, only if a
    // running Live is found at this moment.
    if (isShowing() && (!needsLive() || findRunningLiveApp() != nullptr))
        performAction();
}

InstallerYesNoComponent::InstallerYesNoComponent(const juce::String& titleText,
                                                 const juce::String& messageText, const juce::Image& picture,
                                                 const juce::String& questionText)
    : image(picture) {
    setUpLabel(*this, title, titleText, 37.0f);
    setUpLabel(*this, message, messageText, 19.0f);
    setUpLabel(*this, question, questionText, 19.0f);
    yesButton.setButtonText("Yes");
    noButton.setButtonText("No");
    addAndMakeVisible(yesButton);
    addAndMakeVisible(noButton);
    yesButton.onClick = [this] { answer(true); };
    noButton.onClick = [this] { answer(false); };
}

void InstallerYesNoComponent::resized() {
    auto area = getLocalBounds();
    area.removeFromTop(15 + 22);
    title.setBounds(area.removeFromTop(fitLabel(title, area.getWidth(), 52)));
    area.removeFromTop(11);
    message.setBounds(area.removeFromTop(fitLabel(message, area.getWidth(), 44)));
    area.removeFromTop(22);
    // The image takes at most 110 px of height, or less for a shorter image; paint fits it centred
    // inside that area.
    imageArea = area.removeFromTop(std::min(110, image.getHeight()));
    area.removeFromTop(11);
    question.setBounds(area.removeFromTop(fitLabel(question, area.getWidth(), 44)));
    const auto yesWidth = buttonWidth(yesButton), noWidth = buttonWidth(noButton);
    // Yes and No sit 25 px apart, centred as a pair, 74% of the way down the page.
    const auto left = getWidth() / 2 - (yesWidth + 25 + noWidth) / 2;
    const auto top = getHeight() * 74 / 100;
    yesButton.setBounds(left, top, yesWidth, buttonHeight);
    noButton.setBounds(left + yesWidth + 25, top, noWidth, buttonHeight);
}

void InstallerYesNoComponent::paint(juce::Graphics& g) {
    if (image.isValid())
        g.drawImageWithin(image, imageArea.getX(), imageArea.getY(), imageArea.getWidth(),
                          imageArea.getHeight(), juce::RectanglePlacement::centred);
}

// The answer is not used here, and either button moves on; answer is virtual, so a subclass can
// act on it.
void InstallerYesNoComponent::answer(bool) {
    getWindow()->showNext();
}

} // namespace quenlark::foundation
