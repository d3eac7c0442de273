/*
 * Tests makeTrayImage and loadTrayLogo. A 16 by 16 red square drawn by squareLogo stands in as the
 * logo, so pixel alpha can be checked for both link states. The shipped logo and a missing one are
 * also checked. The fixture only keeps a message loop alive for each test.
 */
#include "app/tray/TrayImage.h"

#include "foundation/files/ResourceProvider.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

// Builds a logo of known size and colour, so the image's bounds and centre pixel can be predicted.
std::unique_ptr<juce::Drawable> squareLogo() {
    auto logo = std::make_unique<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 16.0f, 16.0f);
    logo->setPath(square);
    logo->setFill(juce::Colours::red);
    return logo;
}

class TrayImage : public ::testing::Test {
  protected:
    foundation::testing::MessageLoop loop;
};

TEST_F(TrayImage, TheLogoIsOpaqueWhileConnectedAndHalfOtherwise) {
    const auto logo = squareLogo();
    const auto connected = makeTrayImage(logo.get(), true);
    const auto notConnected = makeTrayImage(logo.get(), false);
    ASSERT_EQ(connected.getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
    EXPECT_EQ(connected.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(connected.getPixelAt(8, 8).getAlpha(), 255);
    // Half of 255 is 127.5, so 127 and 128 are both taken.
    EXPECT_NEAR(notConnected.getPixelAt(8, 8).getAlpha(), 128, 1);
    // Red keeps its full value, so only the alpha is scaled and the colour is left as it was.
    EXPECT_EQ(notConnected.getPixelAt(8, 8).getRed(), 255);
}

TEST_F(TrayImage, AMissingLogoGivesNoImage) {
    // A null logo gives an invalid image rather than a crash.
    EXPECT_FALSE(makeTrayImage(nullptr, true).isValid());
    foundation::testing::TemporaryFolder empty;
    foundation::FolderResourceProvider resources(empty.path());
    // loadTrayLogo must come back empty while a resource provider over an empty folder exists.
    EXPECT_EQ(loadTrayLogo(), nullptr);
}

TEST_F(TrayImage, TheShippedLogoLoads) {
    const auto logo = loadTrayLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_GT(makeTrayImage(logo.get(), true).getWidth(), 0);
}

} // namespace
} // namespace quenlark::lumatrope
