/*
 * The kit's look-and-feel. It loads three typefaces and two images from a resources folder, sets a
 * colour scheme partly derived from an accent colour, and overrides LookAndFeel_V4 drawing for
 * buttons, toggles, text editors, alert windows, popup menus, the menu bar, combo boxes, tabs and
 * group outlines. Most widgets take the accent when active and inactiveGrey otherwise, through
 * accentOrGrey, and kit widgets are recognised by dynamic_cast so that their own isActive decides.
 * Every font comes from getKitFont, which falls back to JUCE's default typeface when a face failed
 * to load.
 */
#include "ui/kit/lookandfeel/BaseLookAndFeel.h"

#include "foundation/files/ResourceProvider.h"

#include "ui/kit/widgets/Buttons.h"
#include "ui/kit/widgets/TextEditor.h"

#include <algorithm>

namespace quenlark::foundation {

namespace {

const juce::Colour background{31, 33, 32};
const juce::Colour lightText{220, 220, 220};
const juce::Colour tabColour{30, 33, 32};

// An unreadable or empty file gives null, which getKitFont treats as a missing face.
juce::Typeface::Ptr loadTypeface(const juce::File& file) {
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.isEmpty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(bytes.getData(), bytes.getSize());
}

// Style 1 is 17 pixels high, 2 is 19 and 3 is 37; 0 and any other value give 15.
float styleHeight(int style) {
    switch (style) {
    case 1:
        return 17.0f;
    case 2:
        return 19.0f;
    case 3:
        return 37.0f;
    default:
        return 15.0f;
    }
}

// Clamped at 0, so a component smaller than the inset gets an empty size rather than a negative
// one.
int shrunk(int size, int by) {
    return std::max(0, size - by);
}

// Kit buttons report their own isActive; any other button falls back to isEnabled.
bool isActiveButton(const juce::Button& button) {
    if (const auto* kitButton = dynamic_cast<const TextButton*>(&button))
        return kitButton->isActive();
    if (const auto* kitToggle = dynamic_cast<const ToggleButton*>(&button))
        return kitToggle->isActive();
    return button.isEnabled();
}

void drawTick(juce::Graphics& g, juce::Path tick, juce::Rectangle<float> area) {
    // The transform scales the tick to fit the area; true keeps its proportions, so it is centred
    // in the area instead of stretched.
    g.fillPath(tick, tick.getTransformToScaleToFit(area, true));
}

} // namespace

// Delegates to the folder-taking constructor with the program's resources directory.
BaseLookAndFeel::BaseLookAndFeel() : BaseLookAndFeel(juce::File(getResourcesDirectory().string())) {}

BaseLookAndFeel::BaseLookAndFeel(const juce::File& resourcesFolder) {
    applyColourScheme();
    boldTypeface = loadTypeface(resourcesFolder.getChildFile("AbletonSansBold-Regular.otf"));
    mediumTypeface = loadTypeface(resourcesFolder.getChildFile("AbletonSansMedium-Regular.otf"));
    lightTypeface = loadTypeface(resourcesFolder.getChildFile("AbletonSansLight-Regular.otf"));
    logoImage = juce::ImageFileFormat::loadFrom(resourcesFolder.getChildFile("LogoColored.png"));
    trashIcon = juce::ImageFileFormat::loadFrom(resourcesFolder.getChildFile("trash-icon.png"));
}

void BaseLookAndFeel::applyColourScheme() {
    // Grey is the accent only when none was set, so calling this again after setting
    // accentColourId keeps that accent and recolours the entries derived from it.
    if (!isColourSpecified(accentColourId))
        setColour(accentColourId, juce::Colour(128, 128, 128));
    // Read once; the progress-bar background and the alert-window outline keep this value until
    // the scheme is applied again.
    const auto accent = findColour(accentColourId);
    const juce::Colour white{255, 255, 255};
    const juce::Colour buttonText{54, 55, 56};
    const struct {
        int id;
        juce::Colour colour;
    } scheme[] = {
        {juce::ResizableWindow::backgroundColourId, background},
        {juce::Label::textColourId, lightText},
        {juce::ToggleButton::textColourId, lightText},
        {juce::PopupMenu::textColourId, lightText},
        {juce::ComboBox::textColourId, lightText},
        {juce::TextButton::buttonColourId, white},
        {juce::TextButton::buttonOnColourId, white},
        {juce::TextButton::textColourOnId, buttonText},
        {juce::TextButton::textColourOffId, buttonText},
        {juce::ProgressBar::backgroundColourId, accent},
        {juce::ProgressBar::foregroundColourId, background},
        {juce::ListBox::backgroundColourId, juce::Colour()},
        {juce::ListBox::textColourId, white},
        {juce::ScrollBar::thumbColourId, juce::Colour(85, 85, 85)},
        {juce::TextEditor::backgroundColourId, juce::Colour(76, 76, 76)},
        {juce::TextEditor::outlineColourId, juce::Colour()},
        {juce::TabbedComponent::backgroundColourId, tabColour},
        {juce::TabbedComponent::outlineColourId, tabColour},
        {juce::TabbedButtonBar::tabOutlineColourId, tabColour},
        {juce::TabbedButtonBar::frontOutlineColourId, tabColour},
        {juce::GroupComponent::textColourId, lightText},
        {juce::GroupComponent::outlineColourId, juce::Colour(150, 150, 150)},
        {juce::AlertWindow::backgroundColourId, background},
        {juce::AlertWindow::outlineColourId, accent},
        {juce::AlertWindow::textColourId, lightText},
    };
    for (const auto& entry : scheme)
        setColour(entry.id, entry.colour);
}

juce::Font BaseLookAndFeel::getKitFont(FontWeight weight, float height) const {
    // Any weight other than bold or medium takes the light face.
    const auto& typeface = weight == FontWeight::bold     ? boldTypeface
                           : weight == FontWeight::medium ? mediumTypeface
                                                          : lightTypeface;
    if (typeface != nullptr)
        return juce::Font(typeface).withHeight(height);
    // JUCE's default typeface, still bold where the bold face was meant.
    return juce::Font(height, weight == FontWeight::bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font BaseLookAndFeel::getLightFont(int style) const {
    return getKitFont(FontWeight::light, styleHeight(style));
}

juce::Font BaseLookAndFeel::getMediumFont(int style) const {
    return getKitFont(FontWeight::medium, styleHeight(style));
}

juce::Colour BaseLookAndFeel::accentOrGrey(bool active) const {
    return active ? findColour(accentColourId) : inactiveGrey;
}

void BaseLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                           bool shouldDrawButtonAsDown) {
    // A 100x40 button draws a 98x38 rounded box. A 20x60 button gives width 18 and height 58, and
    // since 58 > 18 the box becomes 18x18 with y = (58 - 18) / 2 + 1 = 21, centred vertically.
    const int width = shrunk(button.getWidth(), 2);
    int height = shrunk(button.getHeight(), 2);
    int y = 1;
    if (height > width) {
        y = (height - width) / 2 + 1;
        height = width;
    }
    const juce::Rectangle<float> area(1.0f, static_cast<float>(y), static_cast<float>(width),
                                      static_cast<float>(height));
    g.setColour(accentOrGrey(isActiveButton(button)));
    // The fill appears only while pressed; the outline is always drawn, 2 pixels thick while the
    // button has keyboard focus.
    if (shouldDrawButtonAsDown)
        g.fillRoundedRectangle(area, 10.0f);
    g.drawRoundedRectangle(area, 10.0f, button.hasKeyboardFocus(false) ? 2.0f : 1.0f);
}

void BaseLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool,
                                     bool shouldDrawButtonAsDown) {
    // While pressed, the text takes the background colour so that it shows against the filled
    // accent.
    const auto colour = shouldDrawButtonAsDown ? background : accentOrGrey(isActiveButton(button));
    if (const auto* iconButton = dynamic_cast<const IconButton*>(&button)) {
        // An icon button without a valid image draws no text and no icon.
        if (!iconButton->getImage().isValid())
            return;
        g.setColour(colour);
        // The final true fills the image's alpha channel with the current colour, so the icon is
        // tinted like text.
        g.drawImage(iconButton->getImage(), button.getLocalBounds().reduced(2).toFloat(),
                    juce::RectanglePlacement::centred, true);
        return;
    }
    // The scheme's button text colour is meant for a filled button; on the outlined button
    // over the dark background the text takes the outline's colour so that it stays readable.
    g.setColour(colour);
    g.setFont(getKitFont(FontWeight::medium, 15.0f));
    g.drawFittedText(button.getButtonText(), button.getLocalBounds().reduced(1), juce::Justification::centred,
                     2);
}

void BaseLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool) {
    auto bounds = button.getLocalBounds();
    const bool hasText = button.getButtonText().isNotEmpty();
    // With text, the box takes a square on the left no wider than a third of the button: 150x30
    // gives min(50, 30) = 30, so the box is (6, 4, 22, 22). Without text the whole bounds are
    // used.
    auto boxArea =
        hasText ? bounds.removeFromLeft(std::min(bounds.getWidth() / 3, bounds.getHeight())) : bounds;
    const juce::Rectangle<int> box(boxArea.getX() + 6, boxArea.getY() + 4, shrunk(boxArea.getWidth(), 8),
                                   shrunk(boxArea.getHeight(), 8));

    const bool focused = button.hasKeyboardFocus(false);
    const bool on = button.getToggleState();
    const auto colour = accentOrGrey(isActiveButton(button));
    g.setColour(colour);
    if (on)
        g.fillRect(box);
    // When on and focused the outline is brightened, so it stays visible against the fill of the
    // same colour.
    g.setColour(on && focused ? colour.brighter(2.0f) : colour);
    g.drawRect(box, focused ? 2 : 1);

    if (!hasText)
        return;
    // The text starts 5 pixels right of the box and runs to the button's right edge.
    const juce::Rectangle<int> textArea(box.getRight() + 5, 0, shrunk(button.getWidth(), box.getRight() + 5),
                                        button.getHeight());
    // The text colour follows isEnabled, not the kit isActive used for the box.
    g.setColour(button.isEnabled() ? button.findColour(juce::ToggleButton::textColourId) : inactiveGrey);
    g.setFont(getKitFont(FontWeight::medium, 15.0f));
    g.drawFittedText(button.getButtonText(), textArea, juce::Justification::centredLeft, 2);
}

void BaseLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                               juce::TextEditor& editor) {
    // A disabled editor is filled at half alpha.
    g.setColour(editor.findColour(juce::TextEditor::backgroundColourId)
                    .withMultipliedAlpha(editor.isEnabled() ? 1.0f : 0.5f));
    // The same inset rectangle (1, 2, width - 2, height - 5) that drawTextEditorOutline frames.
    g.fillRect(1, 2, width - 2, height - 5);
    g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
    g.drawHorizontalLine(height - 1, 0.0f, static_cast<float>(width));
}

void BaseLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                            juce::TextEditor& editor) {
    const auto* kitEditor = dynamic_cast<const TextEditor*>(&editor);
    // Editors other than kit TextEditors get no outline at all.
    if (kitEditor == nullptr)
        return;
    const juce::Rectangle<int> area(1, 2, width - 2, height - 5);
    // hasKeyboardFocus(true) counts focus held by the editor's children as well.
    if (editor.hasKeyboardFocus(true)) {
        g.setColour(accentOrGrey(kitEditor->isActive()));
        g.drawRect(area, 2);
    } else {
        g.setColour(inactiveGrey);
        g.drawRect(area, 1);
    }
}

juce::AlertWindow* BaseLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                      const juce::String& button1,
                                                      const juce::String& button2,
                                                      const juce::String& button3,
                                                      juce::MessageBoxIconType iconType, int numButtons,
                                                      juce::Component* associatedComponent) {
    auto* window = LookAndFeel_V4::createAlertWindow(title, message, button1, button2, button3, iconType,
                                                     numButtons, associatedComponent);
    // Grows the window by 10 pixels on every side, so 20 in width and 20 in height, which
    // drawAlertBox's text area accounts for.
    window->setBounds(window->getBounds().expanded(10));
    return window;
}

void BaseLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                   const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout) {
    const auto area = alert.getLocalBounds().toFloat();
    // Inset 1 pixel so the outline is not clipped at the edge; clamped at 0 for tiny windows.
    const juce::Rectangle<float> box(1.0f, 1.0f, std::max(0.0f, area.getWidth() - 2.0f),
                                     std::max(0.0f, area.getHeight() - 2.0f));
    g.setColour(background);
    g.fillRoundedRectangle(box, 8.0f);
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(box, 8.0f, 0.5f);

    // The text runs from y = 30 down to what the frame, the button row and 20 pixels leave: an
    // alert 200 high with 30-pixel buttons gives 200 - 2 - 30 - 20 = 148.
    const float textHeight =
        area.getHeight() - 2.0f - static_cast<float>(getAlertWindowButtonHeight()) - 20.0f;
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, juce::Rectangle<float>(static_cast<float>(textArea.getX()), 30.0f,
                                              static_cast<float>(textArea.getWidth()),
                                              std::max(0.0f, textHeight)));
}

juce::Font BaseLookAndFeel::getAlertWindowTitleFont() {
    return getKitFont(FontWeight::bold, 19.0f);
}

juce::Font BaseLookAndFeel::getAlertWindowMessageFont() {
    return getKitFont(FontWeight::medium, 17.0f);
}

juce::Font BaseLookAndFeel::getAlertWindowFont() {
    return getKitFont(FontWeight::medium, 15.0f);
}

void BaseLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height) {
    g.fillAll(background);
    g.setColour(inactiveGrey);
    // The frame is inset 3 pixels at the left and 1 at the top, clamped for narrow menus.
    g.drawRect(3, 1, shrunk(width, 4), shrunk(height, 2), 1);
}

// Unlike a native menu, every menu here is drawn by this look-and-feel, so ticks, sub-menu
// arrows and shortcut texts are drawn too.
void BaseLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable*, const juce::Colour* textColour) {
    if (isSeparator) {
        g.setColour(inactiveGrey);
        // A 1-pixel grey rule across the middle of the row, 7 pixels in from each side.
        g.fillRect(area.getX() + 7, area.getCentreY() - 1, shrunk(area.getWidth(), 14), 1);
        return;
    }
    // Only an active item is highlighted; its text is then drawn in the background colour over the
    // accent.
    if (isHighlighted && isActive) {
        g.setColour(findColour(accentColourId));
        g.fillRect(area.getX() + 4, area.getY(), area.getWidth() - 6, area.getHeight());
        g.setColour(background);
    } else if (!isActive) {
        g.setColour(inactiveGrey);
    } else {
        // A colour passed with the item wins over the scheme's popup text colour.
        g.setColour(textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId));
    }

    // 14 pixels are kept clear on each side, room for the tick on the left and the sub-menu arrow
    // on the right.
    auto textArea = juce::Rectangle<int>(area.getX() + 14, area.getY() + 2, shrunk(area.getWidth(), 28),
                                         shrunk(area.getHeight(), 4));
    // The tick fills an 8-pixel strip at the row's left, cut by 30% of the row height at top and
    // bottom.
    if (isTicked)
        drawTick(g, getTickShape(1.0f),
                 juce::Rectangle<float>(static_cast<float>(area.getX() + 3), static_cast<float>(area.getY()),
                                        8.0f, static_cast<float>(area.getHeight()))
                     .reduced(0.0f, static_cast<float>(area.getHeight()) * 0.3f));
    if (hasSubMenu) {
        // Taking the arrow's 8 pixels from textArea means the name and the shortcuts stop before
        // it.
        const auto arrow = textArea.removeFromRight(8).toFloat().withSizeKeepingCentre(5.0f, 8.0f);
        juce::Path path;
        path.addTriangle(arrow.getTopLeft(), arrow.getBottomLeft(), {arrow.getRight(), arrow.getCentreY()});
        g.fillPath(path);
    }
    g.setFont(getPopupMenuFont());
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1);
    // The shortcuts are drawn right-aligned in the same area, after the name.
    drawShortcutColumns(g, textArea, shortcutKeyText);
}

// A command with several key presses has their texts separated by tab characters: each is
// drawn in a column of its own, the last one rightmost.
void BaseLookAndFeel::drawShortcutColumns(juce::Graphics& g, juce::Rectangle<int> area,
                                          const juce::String& text) {
    auto columns = juce::StringArray::fromTokens(text, "\t", {});
    columns.removeEmptyStrings();
    const auto font = g.getCurrentFont();
    // Works from the last column leftwards: each is drawn right-aligned in what remains, then its
    // width plus shortcutColumnGap is cut off the right. "Ctrl+,\tAlt+F4" draws Alt+F4 at the edge
    // and Ctrl+, to its left; the min keeps the cut within the area.
    for (int index = columns.size(); --index >= 0;) {
        const int width = font.getStringWidth(columns[index]);
        g.drawText(columns[index], area, juce::Justification::centredRight, true);
        area.removeFromRight(std::min(area.getWidth(), width + shortcutColumnGap));
    }
}

void BaseLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                int standardMenuItemHeight, int& idealWidth,
                                                int& idealHeight) {
    // Measured with room for the gaps between shortcut columns.
    const juce::String gap(juce::String::repeatedString(" ", 4));
    // Four spaces stand in for each tab, so the measured width leaves room for the gaps drawn
    // between columns.
    LookAndFeel_V4::getIdealPopupMenuItemSize(text.replace("\t", gap), isSeparator, standardMenuItemHeight,
                                              idealWidth, idealHeight);
}

juce::Font BaseLookAndFeel::getPopupMenuFont() {
    return getKitFont(FontWeight::light, 15.0f);
}

// The menu bar inside the windows matches their popups: light text on the dark background,
// the open or pointed-at menu in the accent colour.
void BaseLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool,
                                            juce::MenuBarComponent&) {
    g.fillAll(background);
    g.setColour(inactiveGrey);
    // A 1-pixel grey line along the bar's bottom edge.
    g.fillRect(0, height - 1, width, 1);
}

void BaseLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                      const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                      bool, juce::MenuBarComponent& menuBar) {
    if (!menuBar.isEnabled()) {
        g.setColour(inactiveGrey);
    } else if (isMenuOpen || isMouseOverItem) {
        g.setColour(findColour(accentColourId));
        // The highlight stops 1 pixel short of the bottom, so the bar's bottom line stays visible.
        g.fillRect(0, 0, width, height - 1);
        g.setColour(background);
    } else {
        g.setColour(findColour(juce::PopupMenu::textColourId));
    }
    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

void BaseLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                   juce::ComboBox& box) {
    g.setColour(box.hasKeyboardFocus(false) ? findColour(accentColourId) : inactiveGrey);
    // The colour follows focus on the box itself, while the thicker line also shows when a child,
    // such as its label, has focus.
    g.drawRect(3, 1, shrunk(width, 4), shrunk(height, 3), box.hasKeyboardFocus(true) ? 2 : 1);
    const auto right = static_cast<float>(width);
    juce::Path arrow;
    // A downward-pointing triangle between 15 and 6 pixels from the right edge, with its tip about
    // 6 pixels below its top.
    arrow.addTriangle(right - 15.0f, 7.0f, right - 10.5f, 13.3639f, right - 6.0f, 7.0f);
    g.setColour(findColour(accentColourId));
    g.fillPath(arrow);
}

juce::Font BaseLookAndFeel::getComboBoxFont(juce::ComboBox&) {
    return getKitFont(FontWeight::medium, 15.0f);
}

void BaseLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label) {
    // Leaves 26 pixels on the right, clear of the arrow.
    label.setBounds(3, 2, shrunk(box.getWidth(), 26), shrunk(box.getHeight(), 4));
    label.setFont(getComboBoxFont(box));
}

int BaseLookAndFeel::getTabButtonBestWidth(juce::TabBarButton& button, int) {
    auto& bar = button.getTabbedButtonBar();
    // Every tab gets the same share of the bar's width; max(1, …) avoids a division by zero when
    // the bar has no tabs.
    return bar.getWidth() / std::max(1, bar.getNumTabs());
}

void BaseLookAndFeel::drawTabButton(juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                    bool isMouseDown) {
    const auto area = button.getActiveArea();
    g.setColour(button.getTabBackgroundColour());
    g.fillRect(area);
    g.setColour(button.findColour(juce::TabbedButtonBar::tabOutlineColourId));
    g.drawRect(area, 1);
    if (button.isFrontTab()) {
        g.setColour(findColour(accentColourId));
        // The front tab is marked by a 2-pixel accent bar along its bottom.
        g.fillRect(area.withTop(area.getBottom() - 2));
    }

    const bool front = button.isFrontTab();
    // The default text colour contrasts with the tab's background; a front or tab text colour set
    // on the button or on this look-and-feel overrides it.
    juce::Colour textColour = button.getTabBackgroundColour().contrasting();
    if (front && (button.isColourSpecified(juce::TabbedButtonBar::frontTextColourId) ||
                  isColourSpecified(juce::TabbedButtonBar::frontTextColourId)))
        textColour = button.findColour(juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified(juce::TabbedButtonBar::tabTextColourId) ||
             isColourSpecified(juce::TabbedButtonBar::tabTextColourId))
        textColour = button.findColour(juce::TabbedButtonBar::tabTextColourId);
    // Tabs other than the front one are drawn at 60% unless hovered or pressed; a disabled tab is
    // drawn at 30%.
    const float alpha = front || isMouseOver || isMouseDown ? 1.0f : 0.6f;
    g.setColour(textColour.withMultipliedAlpha(button.isEnabled() ? alpha : 0.3f));
    g.setFont(getKitFont(FontWeight::medium, 15.0f));
    g.drawFittedText(button.getButtonText().trim(), button.getTextArea(), juce::Justification::centred, 1);
}

void BaseLookAndFeel::drawGroupComponentOutline(juce::Graphics& g, int width, int, const juce::String& text,
                                                const juce::Justification&, juce::GroupComponent& group) {
    // The colours are taken from the first group drawn and then kept, so every later group drawn
    // by this look-and-feel uses them, whatever its own colours.
    if (!groupColours)
        groupColours.emplace(group.findColour(juce::GroupComponent::textColourId),
                             group.findColour(juce::GroupComponent::outlineColourId));
    const auto font = getKitFont(FontWeight::medium, 17.0f);
    // The title box is 75% of the font height; the rule runs from 11 pixels past the title's width
    // to the right edge, 2 pixels above the title box's bottom.
    const float titleHeight = font.getHeight() * 0.75f;
    const float titleWidth = font.getStringWidthFloat(text);
    g.setFont(font);
    g.setColour(groupColours->first);
    g.drawText(text, juce::Rectangle<float>(5.0f, 0.0f, titleWidth + 3.0f, titleHeight),
               juce::Justification::centredLeft, false);
    g.setColour(groupColours->second);
    g.fillRect(juce::Rectangle<float>(titleWidth + 11.0f, titleHeight - 2.0f,
                                      std::max(0.0f, static_cast<float>(width) - titleWidth - 11.0f), 1.0f));
}

} // namespace quenlark::foundation
