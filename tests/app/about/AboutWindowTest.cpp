/*
 * Checks the About window made from one fixed ApplicationInfo: the text of its labels, its fixed
 * layout, its window flags, that closing only hides it, and what its drawn content shows. The
 * fixture installs the product look and feel as the default for each test. Its destructor clears
 * that default again, because the look-and-feel member is destroyed after the destructor body
 * runs. Desktop atoms are ensured once per suite, before any window is made.
 */
#include "app/about/AboutWindow.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"
#include "ui/windows/DesktopAtoms.h"

#include "tests/foundation/support/MessageLoop.h"
#include "tests/ui/kit/support/Pixels.h"
#include "tests/ui/kit/support/Snapshot.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

class AboutWindowTest : public ::testing::Test {
  protected:
    AboutWindowTest() { juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel); }
    ~AboutWindowTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    static void SetUpTestSuite() { ensureDesktopAtoms(); }

    testing::MessageLoop loop;
    LumatropeLookAndFeel lookAndFeel{testing::sourceResourcesFolder()};
    // The numbers 2, 1, 9 and 293 must appear as "Version 2.1.9 (293)" in the version label.
    const ApplicationInfo info{"Lumatrope", 2, 1, 9, 293};
};

TEST_F(AboutWindowTest, NameVersionAndLayout) {
    AboutWindow window(info);
    auto& about = window.getAboutComponent();
    EXPECT_EQ(about.name.getText(), "Lumatrope");
    EXPECT_EQ(about.version.getText(), "Version 2.1.9 (293)");
    EXPECT_EQ(about.getBounds().getWidth(), 426);
    EXPECT_EQ(about.getBounds().getHeight(), 320);
    EXPECT_TRUE(window.isAlwaysOnTop());
    EXPECT_FALSE(window.isResizable());
    EXPECT_EQ(about.logo.getBounds(), juce::Rectangle<int>(0, 0, 426, 138));
    // The name's box starts at y 114, inside the logo's 138-pixel height, so the two boxes overlap
    // by 24 pixels.
    EXPECT_EQ(about.name.getBounds(), juce::Rectangle<int>(0, 114, 426, 52));
    EXPECT_EQ(about.version.getY(), 166);
    EXPECT_EQ(about.rights.getBounds(), juce::Rectangle<int>(0, 199, 426, 30));
    EXPECT_EQ(about.contributors.getBounds(), juce::Rectangle<int>(12, 244, 402, 44));
}

TEST_F(AboutWindowTest, CloseHidesTheWindow) {
    AboutWindow window(info);
    window.setVisible(true);
    window.closeButtonPressed();
    EXPECT_FALSE(window.isVisible());
}

// The About window's content as a user sees it, for looking at.
TEST_F(AboutWindowTest, AboutSnapshot) {
    AboutWindow window(info);
    auto& about = window.getAboutComponent();
    // The snapshot covers only the content component, at its local bounds of 426 by 320.
    const auto picture = about.createComponentSnapshot(about.getLocalBounds());
    EXPECT_TRUE(testing::writeSnapshot(picture, "about").existsAsFile());

    EXPECT_EQ(picture.getBounds(), juce::Rectangle<int>(426, 320));
    const auto background = lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId);
    // The points (2, 2) and (423, 317) lie two pixels in from opposite corners of the 426 by 320
    // picture, so nothing may be drawn there but the background.
    EXPECT_EQ(picture.getPixelAt(2, 2), background);
    EXPECT_EQ(picture.getPixelAt(423, 317), background);
    // Row 69 is half of the logo's 138-pixel height, so this point samples the logo's centre.
    EXPECT_NE(picture.getPixelAt(about.logo.getBounds().getCentreX(), 69), background) << "the logo's middle";
    EXPECT_TRUE(testing::anyPixelIs(picture, about.name.getBounds(),
                                    lookAndFeel.findColour(BaseLookAndFeel::accentColourId)))
        << "the name in the accent colour";
    // "Version 2.1.9 (293)": three words in one line, centred.
    const auto version = about.version.getBounds();
    // Three runs of non-background pixels across the version box mean three separate words on one
    // line.
    EXPECT_EQ(testing::textRunsIn(picture, version, background, 5), 3);
    // Background three pixels in from both ends of the box means the text touches neither side.
    EXPECT_EQ(picture.getPixelAt(version.getX() + 3, version.getCentreY()), background);
    EXPECT_EQ(picture.getPixelAt(version.getRight() - 3, version.getCentreY()), background);
}

} // namespace
} // namespace quenlark::foundation
