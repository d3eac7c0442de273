// Our fixture per ISF feature, loaded through the probe as the effect loads it: each gives its
// load line or its exact error, and the loaded ones draw what they are for.
#include "foundation/files/Watchdog.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/plugins/effects/probe/ProbeImages.h"
#include "tests/plugins/isf/probe/IsfProbe.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace {

// The fixture shaders are read straight from the source tree; only the pixel test needs a copy
// with images beside it.
const std::filesystem::path fixtures =
    std::filesystem::path(LUMATROPE_SOURCE_DIR) / "tests/plugins/isf/fixtures";

// Builds the single line a successful load reports. For example, loaded("filter", "x", 1, 2) gives
// "Loaded ISF filter x: 1 inputs, 2 passes, ISF version 2". The version defaults to 2, and only
// the v1 rows pass 1.
std::string loaded(const std::string& kind, const std::string& name, int inputs, int passes,
                   int version = 2) {
    return "Loaded ISF " + kind + " " + name + ": " + std::to_string(inputs) + " inputs, " +
           std::to_string(passes) + " passes, ISF version " + std::to_string(version);
}

// The error for a shader that fails to load: the quoted name on the first line, then the cause.
std::string failed(const std::string& name, const std::string& cause) {
    return "Failed to create shader '" + name + "'\n" + cause;
}

// One row of the fixture table: a file stem under fixtures, what loading it must print, and
// whether it must load.
struct Fixture {
    std::string file;
    // The load line, or the error text (its start where the GLSL compiler words the rest).
    std::string outcome;
    // A false row expects exactly one error and no picture.
    bool loads = true;
};

const std::vector<Fixture>& table() {
    // Loading rows give the kind, input count and pass count. Refused rows give the load error:
    // metadata errors in full, shader compile errors by their first line only.
    static const std::vector<Fixture> fixtureTable{
        {"built_in_uniforms", loaded("generator", "built_in_uniforms", 0, 1)},
        {"empty_passes", loaded("filter", "empty_passes", 1, 0)},
        {"event_flash", loaded("filter", "event_flash", 2, 1)},
        {"float_counter", loaded("generator", "float_counter", 0, 2)},
        {"generator_inputs", loaded("generator", "generator_inputs", 5, 1)},
        {"image_macros", loaded("filter", "image_macros", 1, 1)},
        {"imported_images", loaded("generator", "imported_images", 0, 1)},
        {"imported_pixels", loaded("generator", "imported_pixels", 0, 1)},
        {"lowercase_passes", loaded("filter", "lowercase_passes", 1, 1)},
        {"pass_size_not_a_number", loaded("generator", "pass_size_not_a_number", 0, 2)},
        {"passes_half_size", loaded("filter", "passes_half_size", 1, 2)},
        {"persistent_trails", loaded("filter", "persistent_trails", 2, 2)},
        {"refused_outside_import", loaded("generator", "refused_outside_import", 0, 1)},
        {"transition_crossfade", loaded("transition", "transition_crossfade", 3, 1)},
        {"v1_filter_mirror", loaded("filter", "v1_filter_mirror", 1, 1, 1)},
        {"v1_persistent_buffers", loaded("filter", "v1_persistent_buffers", 1, 2, 1)},
        {"v2_filter_invert", loaded("filter", "v2_filter_invert", 2, 1)},
        {"refused_audio_input",
         failed("refused_audio_input",
                "Error parsing metadata: Lumatrope does not support ISF input type 'audio'"),
         false},
        {"refused_input_in_pass_size",
         failed("refused_input_in_pass_size", "Error parsing metadata: Lumatrope doesn't support passes with "
                                              "formulas containing any parameters "
                                              "other than $WIDTH and $HEIGHT: '$blurAmount' isn't allowed."),
         false},
        {"refused_null_credit",
         failed("refused_null_credit",
                "Error parsing metadata: [json.exception.type_error.302] type must be string, but is null"),
         false},
        {"refused_imported_array", failed("refused_imported_array", "Vertex shader:\n"), false},
        {"refused_switch_case", failed("refused_switch_case", "Fragment shader:\n"), false},
        {"refused_version_line", failed("refused_version_line", "Fragment shader:\n"), false},
    };
    return fixtureTable;
}

class IsfFixturesTest : public quenlark::lumatrope::testing::GlTest {
  protected:
    void TearDown() override { quenlark::foundation::Watchdog::shutdown(); }
    // Passed to every probeFile call, so one loop serves all the probes in a test.
    quenlark::foundation::testing::MessageLoop loop;
};

TEST_F(IsfFixturesTest, EveryFixtureLoadsOrFailsWithItsText) {
    std::set<std::string> covered;
    for (const auto& fixture : table()) {
        covered.insert(fixture.file);
        const auto path = (fixtures / (fixture.file + ".fs")).string();
        const auto result = isf_probe::probeFile(path, {48, 27}, fixture.loads, loop);
        // Checked both ways: a refused fixture that loads fails here, and so does a loading one
        // that is refused.
        EXPECT_EQ(result.loaded, fixture.loads) << fixture.file;
        if (fixture.loads) {
            EXPECT_EQ(result.loadLines, std::vector<std::string>{fixture.outcome}) << fixture.file;
            // GoogleTest builds the streamed message only on failure, that is only when errors is
            // non-empty, so front() is never called on an empty vector.
            EXPECT_TRUE(result.errors.empty()) << fixture.file << ": " << result.errors.front();
            // ASSERT ends the test before the dereference when no picture was drawn.
            ASSERT_TRUE(result.picture) << fixture.file;
            EXPECT_EQ(result.picture->getWidth(), 48);
            continue;
        }
        ASSERT_EQ(result.errors.size(), 1u) << fixture.file;
        // A trailing newline marks a prefix match, because only the first line of a compiler error
        // is fixed text.
        if (fixture.outcome.ends_with("\n"))
            EXPECT_EQ(result.errors[0].rfind(fixture.outcome, 0), 0u) << result.errors[0];
        else
            EXPECT_EQ(result.errors[0], fixture.outcome);
    }
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        if (entry.path().extension() == ".fs") {
            EXPECT_TRUE(covered.contains(entry.path().stem().string()))
                << entry.path() << " is in no table row";
        }
    }
}

// The outside import's fixture is probed from the source tree. The console line must quote the
// refused path as it is joined to the fixture folder, with its .. step kept.
TEST_F(IsfFixturesTest, TheOutsideImportIsRefusedByName) {
    const auto result =
        isf_probe::probeFile((fixtures / "refused_outside_import.fs").string(), {48, 27}, false, loop);
    EXPECT_EQ(result.console,
              std::vector<std::string>{"Refused ISF import image outside the shader's folder: " +
                                       fixtures.string() + "/../outside.png"});
}

// The fixtures copied beside the images they import, with a white picture just outside their
// folder for the import that must be refused.
class FixturesWithImages {
  public:
    // Copies the fixtures folder into a temporary folder and writes the images the fixtures
    // import: two PNGs beside them, a JPEG under images, and a white PNG one level above the copy,
    // which is where the refused import points.
    FixturesWithImages() {
        std::filesystem::copy(fixtures, folder / "fixtures");
        std::filesystem::create_directories(folder / "fixtures/images");
        write(tile(), "fixtures/tile.png");
        write(overlay(), "fixtures/overlay.png");
        write(filled({16, 16}, photoColour), "fixtures/images/photo.jpg");
        write(filled({8, 8}, juce::Colours::white), "outside.png");
    }

    // Path of a fixture inside the copy, so its imports resolve against the written images.
    std::string path(const std::string& fixture) const {
        return (folder / "fixtures" / (fixture + ".fs")).string();
    }

    // 16 by 8, every pixel its own colour: red counts columns, green rows from the top.
    static juce::Colour tilePixel(int x, int y) {
        // x * 16 + 8 runs from 8 to 248 over the 16 columns, and y * 32 + 16 from 16 to 240 over
        // the 8 rows. No component passes 255, and each pixel's red and green pair is unique.
        return juce::Colour(static_cast<juce::uint8>(x * 16 + 8), static_cast<juce::uint8>(y * 32 + 16), 200);
    }
    // Used both to write the JPEG and, with a wider tolerance, to check the rendered result.
    static inline const juce::Colour photoColour{0x20, 0xc0, 0x40};

  private:
    static juce::Image filled(juce::Point<int> size, juce::Colour colour) {
        // The image is created without clearing and then filled with one colour.
        juce::Image image(juce::Image::RGB, size.x, size.y, false);
        image.clear(image.getBounds(), colour);
        return image;
    }
    static juce::Image tile() {
        juce::Image image(juce::Image::RGB, 16, 8, false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixelAt(x, y, tilePixel(x, y));
        return image;
    }
    // Red above blue.
    static juce::Image overlay() {
        // Starts all blue, then clears the top four rows to red.
        auto image = filled({16, 8}, juce::Colours::blue);
        image.clear({0, 0, 16, 4}, juce::Colours::red);
        return image;
    }
    // The encoding follows the file's extension, so the .png and .jpg names decide it. ASSERT
    // inside this void helper returns only from the helper, but the failure still marks the
    // running test.
    void write(const juce::Image& image, const std::string& name) const {
        const juce::File file((folder / name).string());
        auto format = juce::ImageFileFormat::findImageFormatForFileExtension(file);
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(format && stream.openedOk() && format->writeImageToStream(image, stream)) << name;
    }

    // Keeps the copied files for the object's lifetime; the pixel test holds it until it ends.
    quenlark::foundation::testing::TemporaryFolder folder;
};

using ColourTest = std::function<bool(juce::Colour)>;

// Returns a predicate that accepts a colour whose red, green and blue each lie within tolerance of
// wanted. Alpha is not compared.
ColourTest near(juce::Colour wanted, int tolerance = 4) {
    return [wanted, tolerance](juce::Colour seen) {
        return std::abs(seen.getRed() - wanted.getRed()) <= tolerance &&
               std::abs(seen.getGreen() - wanted.getGreen()) <= tolerance &&
               std::abs(seen.getBlue() - wanted.getBlue()) <= tolerance;
    };
}

// One pixel of a fixture's picture that shows the feature it is for.
struct PixelCheck {
    std::string file;
    juce::Point<int> at;
    ColourTest fits;
    std::string shows;
};

// Square, unlike the 48 by 27 size in the load test, so every check below addresses a 48 by 48
// picture.
constexpr juce::Point<int> renderSize{48, 48};

// Expected colours come from the same probe patterns that feed the shaders. bars and checker are
// made at the render size, and yellow is simply the bars pixel at 12, 4, which most filter checks
// compare against.
std::vector<PixelCheck> pixelChecks() {
    const auto bars = *effect_probe::makePattern("bars", renderSize);
    const auto checker = *effect_probe::makePattern("checker", renderSize);
    const juce::Colour yellow = bars.getPixelAt(12, 4);
    const auto invert = [](juce::Colour c) {
        return juce::Colour(255 - c.getRed(), 255 - c.getGreen(), 255 - c.getBlue());
    };
    // The same function that wrote the tile PNG, so the imported_pixels checks compare against the
    // source pixels themselves.
    const auto tile = FixturesWithImages::tilePixel;
    return {
        {"built_in_uniforms",
         {0, 0},
         [](juce::Colour c) {
             // TIME since loading, under a second; FRAMEINDEX 2 of 60; DATE this century, so
             // blue is the beat 2/30 of the third frame.
             return c.getRed() > 0 && c.getRed() < 128 && std::abs(c.getGreen() - 8) <= 2 &&
                    std::abs(c.getBlue() - 17) <= 2;
         },
         "the clock, the frame index, the date and the beat"},
        {"empty_passes", {12, 4}, near(yellow), "the picture through unchanged"},
        {"event_flash", {12, 4}, near(yellow), "no flash while the event is not fired"},
        {"float_counter", {24, 24}, near({76, 0, 0}), "three steps of 0.001 kept in a float buffer"},
        {"generator_inputs",
         {24, 24},
         [](juce::Colour c) {
             // Here orange means red above half intensity, green within 3 of half the red (checked
             // doubled to avoid rounding), and no blue at all.
             return c.getRed() > 128 && std::abs(2 * c.getGreen() - c.getRed()) <= 3 && c.getBlue() == 0;
         },
         "the tint's orange in the bright middle of the rings"},
        {"image_macros", {12, 38}, near(bars.getPixelAt(12, 38)), "IMG_THIS_PIXEL's band"},
        {"image_macros", {12, 26}, near(bars.getPixelAt(12, 26)), "IMG_THIS_NORM_PIXEL's band"},
        {"image_macros", {12, 14}, near(bars.getPixelAt(12, 14)), "IMG_PIXEL's band"},
        {"image_macros", {12, 4}, near(yellow), "IMG_NORM_PIXEL's band"},
        {"imported_images", {8, 4}, near(juce::Colours::red), "the PNG's top at the top"},
        {"imported_images", {8, 44}, near(juce::Colours::blue), "the PNG's bottom at the bottom"},
        {"imported_images", {40, 24}, near(FixturesWithImages::photoColour, 8), "the JPEG"},
        {"imported_pixels", {25, 20}, near(tile(8, 3), 2), "the image's own pixel 8, 3"},
        {"imported_pixels", {47, 0}, near(tile(15, 0), 2), "its top right pixel"},
        {"imported_pixels", {2, 47}, near(tile(0, 7), 2), "its bottom left pixel"},
        {"lowercase_passes",
         {12, 4},
         near(juce::Colour(yellow.getGreen(), yellow.getBlue(), yellow.getRed())),
         "the swizzled picture"},
        {"pass_size_not_a_number", {24, 24}, near({12, 0, 0}, 2), "a first pass 48 wide and 1 high"},
        {"passes_half_size", {24, 46}, near({128, 128, 0}, 2), "the small pass half the render size"},
        {"persistent_trails", {12, 4}, near(yellow), "the kept buffer reaching the output"},
        {"refused_outside_import", {24, 24}, near(juce::Colours::black), "no picture from outside"},
        {"transition_crossfade",
         {12, 4},
         near(yellow.interpolatedWith(checker.getPixelAt(12, 4), 0.5f)),
         "half of each picture"},
        {"v1_filter_mirror", {4, 4}, near(bars.getPixelAt(43, 4)), "the picture mirrored"},
        {"v1_persistent_buffers", {12, 4}, near(yellow), "the buffer reaching the output"},
        {"v2_filter_invert", {12, 4}, near(invert(yellow)), "the picture inverted"},
    };
}

// Renders each fixture named in the checks once, from the copy with its images, and caches the
// picture so several checks on one file share a render. Afterwards every loading fixture in the
// table must have at least one pixel check.
TEST_F(IsfFixturesTest, EachFixtureDrawsWhatItIsFor) {
    const FixturesWithImages folder;
    std::map<std::string, juce::Image> pictures;
    for (const auto& check : pixelChecks()) {
        // Probes only the first time a file appears; ASSERT stops the test at a fixture that draws
        // no picture.
        if (!pictures.contains(check.file)) {
            auto result = isf_probe::probeFile(folder.path(check.file), renderSize, true, loop);
            ASSERT_TRUE(result.picture) << check.file;
            pictures[check.file] = *result.picture;
        }
        // operator[] always finds the picture here, since the branch above stores it before any
        // check reads it.
        const juce::Colour seen = pictures[check.file].getPixelAt(check.at.x, check.at.y);
        EXPECT_TRUE(check.fits(seen))
            << check.file << " at " << check.at.x << ", " << check.at.y << " should show " << check.shows
            << ", shows " << seen.toDisplayString(false);
    }
    for (const auto& fixture : table()) {
        if (fixture.loads) {
            EXPECT_TRUE(pictures.contains(fixture.file)) << fixture.file << " has no pixel check";
        }
    }
}

// parseOptions takes bare arguments as files, the value after --render as the render folder, and
// the value after --size as a width by height pair. It returns empty text on success, and an error
// text for no arguments, a size without x, a zero dimension, a flag missing its value, or an
// unknown flag.
TEST(IsfProbeOptions, ReadsFilesAFolderAndASize) {
    isf_probe::ProbeOptions options;
    EXPECT_EQ(isf_probe::parseOptions({"a.fs", "--render", "out", "b.fs", "--size", "64x36"}, options), "");
    EXPECT_EQ(options.files, (std::vector<std::string>{"a.fs", "b.fs"}));
    EXPECT_EQ(options.renderFolder, "out");
    EXPECT_EQ(options.size, juce::Point<int>(64, 36));
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"a.fs", "--size", "64"},
                                               {"a.fs", "--size", "0x10"},
                                               {"a.fs", "--render"},
                                               {"a.fs", "--bogus"}}) {
        // A fresh options object for each rejected case, so one case cannot leave state that hides
        // another's error.
        isf_probe::ProbeOptions rejected;
        EXPECT_NE(isf_probe::parseOptions(bad, rejected), "") << bad.size();
    }
}

} // namespace
