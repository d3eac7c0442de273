#pragma once

#include "ui/kit/widgets/KitStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace quenlark::foundation {

// The application's look: its three typefaces and two images from the resources folder,
// its colour scheme and its drawing rules for buttons, toggles, text fields, alerts, menus,
// combo boxes, tabs and groups. A typeface file that cannot be read leaves that font to
// JUCE's default typeface; a missing image is an empty image.
class BaseLookAndFeel : public juce::LookAndFeel_V4, public KitFontProvider {
  public:
    static constexpr int accentColourId = foundation::accentColourId;

    // Loads the fonts and images from the resources folder of the process.
    BaseLookAndFeel();
    // Loads them from the given folder.
    explicit BaseLookAndFeel(const juce::File& resourcesFolder);

    // The scheme's colours; the accent becomes grey only when no accent is set yet.
    void applyColourScheme();

    // The light and medium fonts at 17, 19 or 37 pixels for styles 1, 2 and 3, else at 15.
    juce::Font getLightFont(int style) const;
    juce::Font getMediumFont(int style) const;
    juce::Font getKitFont(FontWeight weight, float height) const override;

    juce::Image getLogo() const { return logoImage; }
    juce::Image getTrashIcon() const { return trashIcon; }
    static juce::Colour getBackgroundColour() { return {31, 33, 32}; }
    static juce::Colour getSecondaryTextColour() { return {119, 119, 119}; }

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override { return 22; }
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    int getMenuWindowFlags() override { return 0; }
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent&) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    int getTabButtonBestWidth(juce::TabBarButton&, int tabDepth) override;
    void drawTabButton(juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawGroupComponentOutline(juce::Graphics&, int width, int height, const juce::String& text,
                                   const juce::Justification&, juce::GroupComponent&) override;

  private:
    juce::Colour accentOrGrey(bool active) const;
    static void drawShortcutColumns(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

    // Between the texts of a command's key presses in a menu item.
    static constexpr int shortcutColumnGap = 16;

    juce::Typeface::Ptr boldTypeface;
    juce::Typeface::Ptr mediumTypeface;
    juce::Typeface::Ptr lightTypeface;
    juce::Image logoImage;
    juce::Image trashIcon;
    // The group title and line colours, taken from the first group drawn.
    std::optional<std::pair<juce::Colour, juce::Colour>> groupColours;
};

} // namespace quenlark::foundation
