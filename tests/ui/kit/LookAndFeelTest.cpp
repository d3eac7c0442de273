/*
 * Checks the kit look-and-feel: its colour scheme, fonts by style, images loaded from a resources
 * folder, the fonts and colours kit widgets pick up, a character filter on text editors and the
 * drawing of popup menu items, judged by sampling pixels. Two snapshot tests render the menu and a
 * gallery of widgets to PNG files through writeSnapshot and sample a few pixels as well. Tests on
 * the LookAndFeelTest fixture make the look-and-feel JUCE's default while they run, so widgets
 * built inside them take it up. The destructor body resets the default to null before the members,
 * the look-and-feel among them, are destroyed.
 */
#include "foundation/files/ResourceProvider.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"
#include "ui/kit/widgets/AccentColourRect.h"
#include "ui/kit/widgets/Buttons.h"
#include "ui/kit/widgets/ExcludeCharactersFilter.h"
#include "ui/kit/widgets/Label.h"
#include "ui/kit/widgets/TextEditor.h"

#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/ui/kit/support/Pixels.h"
#include "tests/ui/kit/support/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace quenlark::foundation {
namespace {

// Expected colours: the Lumatrope accent, the grey BaseLookAndFeel reports for its accent, and the
// window background that menu images are filled with.
const juce::Colour accent{251, 178, 0};
const juce::Colour grey{128, 128, 128};
const juce::Colour background{31, 33, 32};

// The look-and-feel made JUCE's default while the test runs, as the application does.
class LookAndFeelTest : public ::testing::Test {
  protected:
    LookAndFeelTest() { juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel); }
    ~LookAndFeelTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    testing::MessageLoop loop;
    // Built from the source tree's resources folder so the logo, icon and font files can be found.
    LumatropeLookAndFeel lookAndFeel{testing::sourceResourcesFolder()};
};

// Both look-and-feels are built from an empty File. The base gives grey for both its accent and
// the progress bar background, while the Lumatrope scheme gives the colours in the table,
// including a default juce::Colour, which is transparent black, for the list box background.
TEST(LookAndFeelColours, AccentAndSchemeColours) {
    const testing::MessageLoop loop;
    const BaseLookAndFeel base(juce::File{});
    const LumatropeLookAndFeel lumatrope(juce::File{});
    EXPECT_EQ(BaseLookAndFeel::accentColourId, 0x1234);
    EXPECT_EQ(base.findColour(BaseLookAndFeel::accentColourId), grey);
    EXPECT_EQ(base.findColour(juce::ProgressBar::backgroundColourId), grey);
    EXPECT_EQ(lumatrope.findColour(BaseLookAndFeel::accentColourId), accent);

    struct Case {
        int id;
        juce::Colour colour;
    };
    const Case cases[] = {
        {juce::ProgressBar::backgroundColourId, accent},
        {juce::AlertWindow::outlineColourId, accent},
        {juce::ProgressBar::foregroundColourId, background},
        {juce::ResizableWindow::backgroundColourId, background},
        {juce::Label::textColourId, {220, 220, 220}},
        {juce::TextButton::textColourOffId, {54, 55, 56}},
        {juce::ListBox::backgroundColourId, juce::Colour()},
        {juce::TextEditor::backgroundColourId, {76, 76, 76}},
        {juce::TabbedButtonBar::frontOutlineColourId, {30, 33, 32}},
        {juce::GroupComponent::outlineColourId, {150, 150, 150}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(lumatrope.findColour(testCase.id), testCase.colour) << std::hex << testCase.id;
}

// With a folder that doesn't exist no font file loads, so the fonts fall back to the default
// typeface while still sized by style: style 3 is 37 high and styles 0, 4 and 5 are 15. The logo
// and trash icon come back as invalid images.
TEST(LookAndFeelFonts, SizesByStyleAndTheDefaultTypefaceWhenTheFilesAreMissing) {
    const testing::MessageLoop loop;
    const LumatropeLookAndFeel lookAndFeel(juce::File("/nonexistent"));
    const float heights[] = {15.0f, 17.0f, 19.0f, 37.0f, 15.0f, 15.0f};
    for (int style = 0; style < 6; ++style) {
        EXPECT_FLOAT_EQ(lookAndFeel.getLightFont(style).getHeight(), heights[style]) << style;
        EXPECT_FLOAT_EQ(lookAndFeel.getMediumFont(style).getHeight(), heights[style]) << style;
    }
    const juce::Font fallback(15.0f);
    EXPECT_EQ(lookAndFeel.getMediumFont(0).getTypefaceName(), fallback.getTypefaceName());
    EXPECT_TRUE(lookAndFeel.getKitFont(FontWeight::bold, 15.0f).isBold());
    EXPECT_FALSE(lookAndFeel.getLogo().isValid());
    EXPECT_FALSE(lookAndFeel.getTrashIcon().isValid());
}

// Skipped where that system font isn't installed. It is copied under the bold kit font's file
// name, so bold kit fonts use its typeface while the medium font, whose file isn't there, does
// not.
TEST(LookAndFeelFonts, AReadableFontFileIsUsed) {
    const juce::File font("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
    if (!font.existsAsFile())
        GTEST_SKIP() << "no font file to load";
    const testing::MessageLoop loop;
    const testing::TemporaryFolder folder;
    const juce::File resources(folder.path().string());
    ASSERT_TRUE(font.copyFileTo(resources.getChildFile("AbletonSansBold-Regular.otf")));
    const LumatropeLookAndFeel lookAndFeel(resources);
    EXPECT_EQ(lookAndFeel.getKitFont(FontWeight::bold, 37.0f).getTypefaceName(), "DejaVu Serif");
    EXPECT_FLOAT_EQ(lookAndFeel.getKitFont(FontWeight::bold, 37.0f).getHeight(), 37.0f);
    EXPECT_NE(lookAndFeel.getMediumFont(0).getTypefaceName(), "DejaVu Serif");
}

// The second look-and-feel is built with no folder and still loads the 480 by 240 logo and the
// accent colour while the FolderResourceProvider on the source resources exists.
TEST_F(LookAndFeelTest, ImagesComeFromTheResourcesFolder) {
    EXPECT_EQ(lookAndFeel.getLogo().getBounds(), juce::Rectangle<int>(480, 240));
    EXPECT_EQ(lookAndFeel.getTrashIcon().getBounds(), juce::Rectangle<int>(64, 64));

    const FolderResourceProvider resources(testing::sourceResourcesFolder().getFullPathName().toStdString());
    const LumatropeLookAndFeel fromTheProcessFolder;
    EXPECT_EQ(fromTheProcessFolder.getLogo().getBounds(), juce::Rectangle<int>(480, 240));
    EXPECT_EQ(fromTheProcessFolder.findColour(BaseLookAndFeel::accentColourId), accent);
}

// Widgets built inside the fixture take the default look-and-feel: labels at 15 high and a
// horizontal scale down to 0.9, titles at 37 high in the accent colour, and text editors at 15
// high.
TEST_F(LookAndFeelTest, KitWidgetsTakeTheirFontsAndColours) {
    Label label;
    TitleLabel title;
    TextEditor field;
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ(label.getMinimumHorizontalScale(), 0.9f);
    EXPECT_FLOAT_EQ(title.getFont().getHeight(), 37.0f);
    EXPECT_EQ(title.getJustificationType().getFlags(), 36);
    EXPECT_EQ(title.findColour(juce::Label::textColourId), accent);
    EXPECT_FLOAT_EQ(field.getFont().getHeight(), 15.0f);
    EXPECT_EQ(field.getBorder(), juce::BorderSize<int>(-1, 1, 0, 0));
}

// The filter drops slash and backslash from both typed and pasted text, leaving "abcd". It is
// passed with takeOwnership false, so the editor never deletes it.
TEST_F(LookAndFeelTest, ExcludedCharactersLeaveTypedAndPastedText) {
    ExcludeCharactersFilter filter("/\\");
    TextEditor field;
    field.setInputFilter(&filter, false);
    field.insertTextAtCaret("a/b");
    juce::SystemClipboard::copyTextToClipboard("\\c/d\\");
    field.paste();
    EXPECT_EQ(field.getText(), "abcd");
    field.setInputFilter(nullptr, false);
}

// Draws one menu item into an image of the menu's background colour.
juce::Image drawMenuItem(LumatropeLookAndFeel& lookAndFeel, bool ticked, bool highlighted,
                         const char* shortcut) {
    // The image is cleared on creation and then filled with the background, so any pixel the item
    // leaves untouched compares equal to it. The item is drawn active and not as a separator, with
    // no submenu, icon or text colour.
    juce::Image image(juce::Image::ARGB, 220, 24, true);
    juce::Graphics g(image);
    g.fillAll(background);
    lookAndFeel.drawPopupMenuItem(g, {0, 0, 220, 24}, false, true, highlighted, ticked, false, "Fullscreen",
                                  shortcut, nullptr, nullptr);
    return image;
}

// A plain item is compared with a ticked one that has a shortcut. Columns 4 to 13 hold ink only
// when ticked, and columns 150 to 204 only with a shortcut. A highlight fills from column 4 in the
// accent and leaves column 3 in the background.
TEST_F(LookAndFeelTest, MenuItemsDrawTheTickAndTheShortcutText) {
    const auto plain = drawMenuItem(lookAndFeel, false, false, "");
    const auto ticked = drawMenuItem(lookAndFeel, true, false, "Ctrl+F");
    const juce::Rectangle<int> tickArea(4, 0, 10, 24), shortcutArea(150, 0, 55, 24);
    EXPECT_FALSE(testing::anyPixelDiffers(plain, tickArea, background));
    EXPECT_TRUE(testing::anyPixelDiffers(ticked, tickArea, background));
    EXPECT_FALSE(testing::anyPixelDiffers(plain, shortcutArea, background));
    EXPECT_TRUE(testing::anyPixelDiffers(ticked, shortcutArea, background));

    const auto highlighted = drawMenuItem(lookAndFeel, false, true, "");
    EXPECT_EQ(highlighted.getPixelAt(4, 12), accent);
    EXPECT_EQ(highlighted.getPixelAt(3, 12), background);
}

// The menu as the menu bar pops it up, for looking at.
TEST_F(LookAndFeelTest, MenuSnapshot) {
    // Rows are stacked from y 4, separators 8 high and items 24, so they start at 4, 28, 36, 60
    // and 84 and end at 108. The highlighted Console Window row therefore covers y 36 to 60, the
    // tick band at y 6 to 26 lies in the Fullscreen row, and y 86 to 110 lies in the Quit row.
    juce::Image image(juce::Image::RGB, 240, 112, true);
    juce::Graphics g(image);
    lookAndFeel.drawPopupMenuBackground(g, 240, 112);
    struct Item {
        const char* text;
        const char* shortcut;
        bool separator, active, highlighted, ticked;
    };
    const Item items[] = {{"Fullscreen", "Ctrl+F", false, true, false, true},
                          {"", "", true, true, false, false},
                          {"Console Window", "Ctrl+K", false, true, true, false},
                          {"Open Demo Set", "", false, false, false, false},
                          {"Quit", "Ctrl+Q\tAlt+F4", false, true, false, false}};
    int y = 4;
    for (const auto& item : items) {
        const int height = item.separator ? 8 : 24;
        lookAndFeel.drawPopupMenuItem(g, {0, y, 240, height}, item.separator, item.active, item.highlighted,
                                      item.ticked, false, item.text, item.shortcut, nullptr, nullptr);
        y += height;
    }
    EXPECT_TRUE(testing::writeSnapshot(image, "kit-menu").existsAsFile());

    // Taken from the right end of the Quit row, where no text is drawn, as the background the run
    // counts compare against.
    const auto menuBackground = image.getPixelAt(236, 100);
    EXPECT_EQ(image.getPixelAt(6, 38), juce::Colour(251, 178, 0))
        << "the pointed-at item in the accent colour";
    // A gap of 1 counts any inked column as a run, so any tick mark at all passes.
    EXPECT_GT(testing::textRunsIn(image, {5, 6, 7, 20}, menuBackground, 1), 0) << "the tick";
    EXPECT_EQ(testing::textRunsIn(image, {5, 88, 7, 20}, menuBackground, 1), 0) << "no tick";
    // "Quit", then each key's text in a column of its own.
    EXPECT_EQ(testing::textRunsIn(image, {14, 86, 212, 24}, menuBackground, 10), 3);
}

// Every kit widget, active and dimmed, for looking at.
class Gallery : public juce::Component {
  public:
    // Sets display text on each widget and dims the second field, button and toggle with
    // setActive(false). The group is added first, so it is painted beneath the widgets placed
    // inside it.
    explicit Gallery(const juce::Image& trash) {
        title.setText("Lumatrope", juce::dontSendNotification);
        label.setText("Target FPS", juce::dontSendNotification);
        for (auto* editor : {&field, &dimmedField})
            editor->setText("1920");
        dimmedField.setActive(false);
        button.setButtonText("Browse...");
        dimmedButton.setButtonText("Browse...");
        dimmedButton.setActive(false);
        icon.setImage(trash);
        toggleOn.setButtonText("Always on Top");
        toggleOn.setToggleState(true, juce::dontSendNotification);
        toggleOff.setButtonText("Checkerboard Background");
        dimmedToggle.setButtonText("Output Alpha");
        dimmedToggle.setToggleState(true, juce::dontSendNotification);
        dimmedToggle.setActive(false);
        combo.addItem("1280 x 720 (16:9) HD", 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        group.setText("Render Settings");
        for (auto* child : std::initializer_list<juce::Component*>{
                 &group, &title, &label, &field, &dimmedField, &button, &dimmedButton, &icon, &toggleOn,
                 &toggleOff, &dimmedToggle, &combo, &bar})
            addAndMakeVisible(child);
        // setSize calls resized, which lays the children out, so the gallery can be pictured
        // without a parent or window.
        setSize(420, 330);
    }

    void paint(juce::Graphics& g) override {
        g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
    }

    void resized() override {
        // A 2-pixel bar in the accent colour along the top edge; the snapshot test samples it at
        // (5, 1).
        bar.setBounds(0, 0, getWidth(), 2);
        title.setBounds(10, 8, 400, 46);
        group.setBounds(10, 60, 400, 260);
        label.setBounds(25, 90, 120, 22);
        field.setBounds(150, 90, 110, 22);
        dimmedField.setBounds(270, 90, 110, 22);
        button.setBounds(25, 120, 110, 22);
        dimmedButton.setBounds(145, 120, 110, 22);
        icon.setBounds(265, 120, 22, 22);
        toggleOn.setBounds(25, 150, 250, 22);
        toggleOff.setBounds(25, 178, 250, 22);
        dimmedToggle.setBounds(25, 206, 250, 22);
        combo.setBounds(25, 240, 300, 22);
    }

    TitleLabel title;
    Label label;
    TextEditor field, dimmedField;
    TextButton button, dimmedButton;
    IconButton icon;
    ToggleButton toggleOn, toggleOff, dimmedToggle;
    juce::ComboBox combo;
    juce::GroupComponent group;
    AccentColourRect bar;
};

TEST_F(LookAndFeelTest, WidgetSnapshotActiveAndDimmed) {
    Gallery gallery(lookAndFeel.getTrashIcon());
    // createComponentSnapshot paints the gallery with all its children into an image of its local
    // bounds.
    const auto picture = gallery.createComponentSnapshot(gallery.getLocalBounds());
    EXPECT_EQ(picture.getPixelAt(5, 1), accent);
    EXPECT_TRUE(testing::writeSnapshot(picture, "kit-widgets").existsAsFile());
}

} // namespace
} // namespace quenlark::foundation
