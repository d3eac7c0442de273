/*
 * Checks ShaderLibrary's built-in sources without a GL context. The table must hold exactly the
 * names in expectedNames, once each, and every text must use CRLF line ends and start with the
 * version line, except the names in withoutLeadingVersion. Further tests check that hsl users
 * include it, that fragment stages declare outColor, that lookup by name is exact, and that
 * getIncludes returns a fresh map with every source.
 */
#include "render/ShaderLibrary.h"
#include "render/GlslPreprocessor.h"

#include <gtest/gtest.h>

#include <set>

namespace quenlark::lumatrope {
namespace {

// Every built-in source. Extend this list as the remaining sources land.
const std::set<std::string> expectedNames{
    "pass.vert",
    "pass2.vert",
    "hsl.glsl",
    "pass.frag",
    "alphaToOne.frag",
    "checkerboard.frag",
    "consolidate.frag",
    "nv12.frag",
    "videoPlanes.frag",
    "opaquePicture.frag",
    "rotateResize.frag",
    "rotateResizeAlphaBlend.frag",
    "rotateResizeAddPlusBlend.frag",
    "blendModeAlphaResize.frag",
    "blendModeAddPlusResize.frag",
    "isfFallback.frag",
    "test.frag",
    "cropMask.frag",
    "cropFill.frag",
    "CropMapBilinear.frag",
    "CropMapPersp.frag",
    "DeprecatedCropMapBilinear.frag",
    "DeprecatedCropMapPersp.frag",
    "mask.frag",
    "transform_4.frag",
    "DeprecatedTransform.frag",
    "mirror_3.frag",
    "DeprecatedMirror.frag",
    "pixelate.frag",
    "DeprecatedPixelate.frag",
    "ray.frag",
    "hatch.frag",
    "Lava.frag",
    "Voronoi_2_polygonal.frag",
    "Voronoi_2_circular.frag",
    "DeprecatedVoronoi.frag",
    "DeprecatedWavvy.frag",
    "DeprecatedWavvy_2.frag",
    "DeprecatedWavvy_3.frag",
    "wavvy_4.frag",
    "Tabula.frag",
    "DeprecatedTabula.frag",
    "blendModeAddPlus.frag",
    "blendModeAddPlusOklab.frag",
    "blendModeAlpha.frag",
    "blendModeAlphaOklab.frag",
    "blendModeMixPlus.frag",
    "blendModeMixPlusOklab.frag",
    "blendModeMask.frag",
    "blendModeMaskOklab.frag",
    "blendModeMaskAlpha.frag",
    "blendModeMaskAlphaOklab.frag",
    "blendModeColorDodge.frag",
    "blendModeColorDodgeOklab.frag",
    "blendModeColorBurn.frag",
    "blendModeColorBurnOklab.frag",
    "blendModeMultiply.frag",
    "blendModeMultiplyOklab.frag",
    "blendModeDifference.frag",
    "blendModeDifferenceOklab.frag",
    "blendModeSubtract.frag",
    "blendModeSubtractOklab.frag",
    "blendModeAverage.frag",
    "blendModeAverageOklab.frag",
    "blendModeDivide.frag",
    "blendModeDivideOklab.frag",
    "blendModeExclusion.frag",
    "blendModeExclusionOklab.frag",
    "blendModeHue.frag",
    "blendModeHueOklab.frag",
    "blendModeSaturation.frag",
    "blendModeSaturationOklab.frag",
    "blendModeColor.frag",
    "blendModeColorOklab.frag",
    "blendModeLuminosity.frag",
    "blendModeLuminosityOklab.frag",
    "blendModeDarken.frag",
    "blendModeDarkenOklab.frag",
    "blendModeLinearBurn.frag",
    "blendModeLinearBurnOklab.frag",
    "blendModeLighten.frag",
    "blendModeLightenOklab.frag",
    "blendModeScreen.frag",
    "blendModeScreenOklab.frag",
    "blendModeLinearDodge.frag",
    "blendModeLinearDodgeOklab.frag",
    "blendModeOverlay.frag",
    "blendModeOverlayOklab.frag",
    "blendModeSoftLight.frag",
    "blendModeSoftLightOklab.frag",
    "blendModeHardLight.frag",
    "blendModeHardLightOklab.frag",
    "blendModeVividLight.frag",
    "blendModeVividLightOklab.frag",
    "blendModeLinearLight.frag",
    "blendModeLinearLightOklab.frag",
    "blendModePinLight.frag",
    "blendModePinLightOklab.frag",
    "blendModeHardMix.frag",
    "blendModeHardMixOklab.frag",
    "GaussianBlurPass.frag",
    "originalAndBlurred.frag",
    "originalAndBlurred2.frag",
    "Threshold.frag",
    "bokehPass.frag",
    "DeprecatedGaussian.frag",
    "displacement.frag",
    "DeprecatedDisplacementV2.frag",
    "DeprecatedDisplacement.frag",
    "bend.frag",
    "feedback.frag",
    "DeprecatedFeedback.frag",
    "DeprecatedChromaKeyer.frag",
    "GaussianBlurPassWithoutAlphaPlus.frag",
    "createMap.frag",
    "fillMap.frag",
    "DeprecatedGradient.frag",
    "DeprecatedHueKeyer.frag",
    "DeprecatedKeyer.frag",
    "DeprecatedOklabMixer.frag",
    "DeprecatedOklabMixer2.frag",
    "DeprecatedRgbKeyer.frag",
    "DeprecatedRgbMixer.frag",
    "DeprecatedRgbMixer2.frag",
    "DeprecatedYuvMixer.frag",
    "DeprecatedYuvMixer2.frag",
    "Gradient_2.frag",
    "brightnessContrast.frag",
    "chromaKeyer.frag",
    "colorKey.glsl",
    "colorMix.glsl",
    "colorShape.glsl",
    "colorSpaces.glsl",
    "colorUtility.frag",
    "colorUtility.glsl",
    "colorUtility_version1.frag",
    "colorcontrol.frag",
    "colorize.frag",
    "deprecatedColorKey.glsl",
    "gradientBands.glsl",
    "hueSaturation.frag",
    "keyer.frag",
    "keying.glsl",
    "oklabKeyer.frag",
    "oklabMixer.frag",
    "oklabMixer.glsl",
    "rgbMixer.frag",
    "rgbMixer.glsl",
    "smoothStep.glsl",
    "yuvKeyer.frag",
    "yuvMixer.frag",
};

// Sources that do not start with the version line: include files have none, and
// "hatch.frag" has a comment line before it.
const std::set<std::string> withoutLeadingVersion{
    "hsl.glsl",           "hatch.frag",       "colorKey.glsl",     "colorMix.glsl",
    "colorShape.glsl",    "colorSpaces.glsl", "colorUtility.glsl", "deprecatedColorKey.glsl",
    "gradientBands.glsl", "keying.glsl",      "oklabMixer.glsl",   "rgbMixer.glsl",
    "smoothStep.glsl"};

// A multiset keeps duplicates: comparing it as a set checks which names exist, and comparing sizes
// catches a name stored twice, which the set would collapse, e.g. two "pass.vert" entries give
// equal sets but sizes one apart.
TEST(ShaderLibrary, HoldsExactlyTheExpectedNames) {
    std::multiset<std::string> names;
    for (const auto& entry : ShaderLibrary::getEntries())
        names.insert(entry.name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expectedNames);
    EXPECT_EQ(names.size(), expectedNames.size()) << "a name appears twice";
}

// Every entry must be non-empty, end in CRLF, and use CR and LF only as a pair; entries outside
// withoutLeadingVersion must also begin with the version line.
TEST(ShaderLibrary, SourcesStartWithTheVersionAndUseCrLf) {
    for (const auto& entry : ShaderLibrary::getEntries()) {
        SCOPED_TRACE(entry.name);
        std::string text(entry.text());
        // Must hold before the substr below, since size() - 2 on an empty text would wrap; the
        // ASSERT ends the whole test, not just this entry.
        ASSERT_FALSE(text.empty());
        if (withoutLeadingVersion.count(entry.name) == 0) {
            // rfind starting at 0 matches only at the very beginning, so a version line further
            // down does not pass.
            EXPECT_EQ(text.rfind("#version 150\r\n", 0), 0u);
        }
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        // Each LF must follow a CR and each CR must precede an LF; the ASSERTs stop at the first
        // bad byte, so one report names it instead of one per line.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n')
                    << "bare carriage return at byte " << i;
            }
        }
    }
    // findVersion gives -1 for a text with no version line, as for this include file.
    EXPECT_EQ(GlslPreprocessor::findVersion(ShaderLibrary::getSource("hsl.glsl")), -1);
}

// getSource returns an empty string for unknown names, so listed sources not yet in the library
// are skipped; present ones must have the extension line directly before the include, joined by
// CRLF.
TEST(ShaderLibrary, HslUsersIncludeIt) {
    for (const char* name :
         {"yuvMixer.frag", "createMap.frag", "blendModeColor.frag", "blendModeHue.frag",
          "blendModeLuminosity.frag", "blendModeSaturation.frag", "blendModeColorOklab.frag",
          "blendModeHueOklab.frag", "blendModeLuminosityOklab.frag", "blendModeSaturationOklab.frag"}) {
        std::string source = ShaderLibrary::getSource(name);
        if (!source.empty()) {
            EXPECT_NE(source.find("#extension GL_GOOGLE_include_directive : enable\r\n#include \"hsl.glsl\""),
                      std::string::npos)
                << name;
        }
    }
}

// Only the text is searched; the stage is not compiled here, and vertex stages and include files
// are not checked.
TEST(ShaderLibrary, FragmentStagesWriteOutColor) {
    for (const auto& entry : ShaderLibrary::getEntries()) {
        if (std::string_view(entry.name).ends_with(".frag")) {
            EXPECT_NE(entry.text().find("out vec4 outColor;"), std::string_view::npos) << entry.name;
        }
    }
}

// Lookup is exact: a different case, a trailing space or an empty name all give an empty string
// rather than a near match.
TEST(ShaderLibrary, LooksNamesUpExactly) {
    EXPECT_EQ(ShaderLibrary::getSource("pass.vert").rfind("#version 150\r\n", 0), 0u);
    EXPECT_EQ(ShaderLibrary::getSource("Pass.vert"), "");
    EXPECT_EQ(ShaderLibrary::getSource("pass.vert "), "");
    EXPECT_EQ(ShaderLibrary::getSource(""), "");
}

// The map must hold as many entries as expectedNames and match getSource for each name; changing
// the returned copy must not affect a later call.
TEST(ShaderLibrary, IncludesHoldEverySourceAndAreACopy) {
    auto includes = ShaderLibrary::getIncludes();
    EXPECT_EQ(includes.size(), expectedNames.size());
    for (const auto& name : expectedNames)
        EXPECT_EQ(includes[name], ShaderLibrary::getSource(name)) << name;
    includes["hsl.glsl"] = "changed";
    EXPECT_NE(ShaderLibrary::getIncludes()["hsl.glsl"], "changed");
}

} // namespace
} // namespace quenlark::lumatrope
