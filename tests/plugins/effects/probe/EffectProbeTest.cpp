/*
 * Checks the effect probe end to end on a GL context, and its option handling without one.
 * Rendering tests parse a command line, run renderProbe, and compare the returned picture with a
 * pattern or read single pixels. They cover a neutral effect, a sidechain track, beat-timed
 * envelopes, and notes arriving after parameters. The last test feeds parseOptions good and bad
 * command lines and checks the reasons standingRegistration and renderProbe give.
 */
#include "tests/plugins/effects/probe/EffectProbe.h"
#include "tests/plugins/effects/probe/ProbeImages.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

using effect_probe::ProbeOptions;

using EffectProbeOnMesa = quenlark::lumatrope::testing::GlTest;

bool samePictures(const juce::Image& a, const juce::Image& b, int tolerance) {
    // Pictures of different sizes differ. Alpha must agree within the tolerance everywhere; colour
    // is compared only where the expected pixel's alpha is above 0.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            if (std::abs(p.getAlpha() - q.getAlpha()) > tolerance ||
                (q.getAlpha() > 0 && (std::abs(p.getRed() - q.getRed()) > tolerance ||
                                      std::abs(p.getGreen() - q.getGreen()) > tolerance ||
                                      std::abs(p.getBlue() - q.getBlue()) > tolerance))) {
                // Reports the first differing pixel as a test failure and stops there.
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << p.toDisplayString(true) << " against "
                              << q.toDisplayString(true);
                return false;
            }
        }
    }
    return true;
}

ProbeOptions options(const std::vector<std::string>& arguments) {
    ProbeOptions parsed;
    // A parse failure is reported as a failure, yet the parsed options are still returned, so the
    // test goes on with them.
    EXPECT_EQ(effect_probe::parseOptions(arguments, parsed), "");
    return parsed;
}

TEST_F(EffectProbeOnMesa, RendersTheInputThroughANeutralEffect) {
    std::string error;
    // Blur with dryWet 0 must pass the bars pattern through. The output path has no "%d", so
    // nothing is written to it.
    const auto picture =
        effect_probe::renderProbe(options({"--class", "blur", "--version", "4", "--param", "dryWet=0",
                                           "--pattern", "bars", "--size", "64x36", "--out", "unused.png"}),
                                  error);
    ASSERT_TRUE(picture) << error;
    // Half-transparent pixels lose a step or two to the picture's premultiplied storage.
    EXPECT_TRUE(samePictures(*picture, *effect_probe::makePattern("bars", {64, 36}), 3));
}

TEST_F(EffectProbeOnMesa, HandsTheSidechainTrackToTheEffect) {
    std::string error;
    // With the sidechain on and unit gains and scale, the result must equal the checker sidechain
    // picture rather than the bars input.
    const auto picture = effect_probe::renderProbe(options({"--class",     "feedback",
                                                            "--version",   "4",
                                                            "--param",     "ratio=1",
                                                            "--param",     "fbGain=1",
                                                            "--param",     "inputGain=1",
                                                            "--param",     "scale=1,1",
                                                            "--param",     "sidechainEnabled=1",
                                                            "--sidechain", "sidechainId=checker",
                                                            "--pattern",   "bars",
                                                            "--size",      "64x36",
                                                            "--out",       "unused.png"}),
                                                   error);
    ASSERT_TRUE(picture) << error;
    EXPECT_TRUE(samePictures(*picture, *effect_probe::makePattern("checker", {64, 36}), 2));
}

// A one-cell grid of squares whose opacity rises over two beats (one second at the probe's
// 120 beats a minute): the song must play and its beats advance with the frames.
TEST_F(EffectProbeOnMesa, PlaysTheSongSoThatBeatTimedEnvelopesRun) {
    // Renders the given number of frames and returns the centre pixel's alpha, or -1 when the
    // render fails.
    auto alphaAfter = [](int frames) {
        std::string error;
        const auto picture = effect_probe::renderProbe(options({"--class",   "squares",
                                                                "--version", "4",
                                                                "--param",   "useBeats=1",
                                                                "--param",   "opacityEnvelopeEnabled=1",
                                                                "--param",   "opaAttackBeats=2",
                                                                "--param",   "width=1",
                                                                "--param",   "height=1",
                                                                "--param",   "noteoffset=60",
                                                                "--param",   "noteWrap=1",
                                                                "--note",    "60:127",
                                                                "--size",    "32x32",
                                                                "--frames",  std::to_string(frames),
                                                                "--out",     "unused.png"}),
                                                       error);
        EXPECT_TRUE(picture) << error;
        return picture ? picture->getPixelAt(16, 16).getAlpha() : -1;
    };
    // One frame ends at beat 0, so the attack has not begun.
    EXPECT_EQ(alphaAfter(1), 0);
    // 31 frames end at frame 30: 0.5 seconds, which is beat 1, halfway through the two-beat
    // attack.
    const int halfway = alphaAfter(31);
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 255);
    // 70 frames end at frame 69, about 2.3 beats, past the attack.
    EXPECT_EQ(alphaAfter(70), 255);
}

// The older squares fix a square's size when its note comes: the device's parameters must
// have reached the plug-in by then.
TEST_F(EffectProbeOnMesa, NotesComeAfterTheDevicesParameters) {
    std::string error;
    const auto picture = effect_probe::renderProbe(
        options({"--class", "squares", "--version", "2", "--param", "width=50", "--param", "height=50",
                 "--param", "noteoffset=60", "--note", "60", "--size", "32x32", "--out", "unused.png"}),
        error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->getPixelAt(16, 16).getAlpha(), 255);
    EXPECT_EQ(picture->getPixelAt(4, 4).getAlpha(), 0);
}

TEST(EffectProbeOptions, RejectsWhatItCannotRender) {
    struct Case {
        std::vector<std::string> arguments;
        bool accepted;
    };
    // The rejected cases: no --version leaves -1; "x" is not a number; 10x10 is below 20; --frames
    // is 0; --param has no '='; --out has no value; the velocity is 0 or 128; the note has three
    // parts; the note is a name; the note frame is negative. --bogus fails as needing a value
    // before it is seen as unknown.
    const Case cases[] = {
        {{"--list"}, true},
        {{"--class", "blur", "--version", "4", "--out", "a.png"}, true},
        {{"--class", "blur", "--out", "a.png"}, false},
        {{"--class", "blur", "--version", "x", "--out", "a.png"}, false},
        {{"--class", "blur", "--version", "4", "--out", "a.png", "--size", "10x10"}, false},
        {{"--class", "blur", "--version", "4", "--out", "a.png", "--frames", "0"}, false},
        {{"--class", "blur", "--version", "4", "--out", "a.png", "--param", "dryWet"}, false},
        {{"--class", "blur", "--version", "4", "--out"}, false},
        {{"--class", "squares", "--version", "4", "--out", "a.png", "--note", "60"}, true},
        {{"--class", "squares", "--version", "4", "--out", "a.png", "--note", "60:127"}, true},
        {{"--class", "squares", "--version", "4", "--out", "a.png", "--note", "60:0"}, false},
        {{"--class", "squares", "--version", "4", "--out", "a.png", "--note", "60:128"}, false},
        {{"--class", "squares", "--version", "4", "--out", "a.png", "--note", "60:1:2"}, false},
        {{"--class", "squares", "--version", "4", "--out", "a.png", "--note", "C4"}, false},
        {{"--class", "simpler", "--version", "3", "--note", "60", "--note-frame", "5", "--out", "a.png"},
         true},
        {{"--class", "simpler", "--version", "3", "--note", "60", "--note-frame", "-1", "--out", "a.png"},
         false},
        {{"--bogus"}, false},
    };
    for (const auto& c : cases) {
        ProbeOptions parsed;
        EXPECT_EQ(effect_probe::parseOptions(c.arguments, parsed).empty(), c.accepted) << c.arguments[0];
    }
    std::string error;
    // Version 9 of blur has no row at all.
    EXPECT_EQ(effect_probe::standingRegistration("blur", 9, error), nullptr);
    EXPECT_NE(error.find("no plug-in is registered"), std::string::npos);
    // Checks only the first row without a maker; if the table has none, the loop checks nothing.
    for (const auto& registration : pluginRegistrations) {
        if (registration.maker)
            continue;
        const std::string unbuilt(registration.deviceClass);
        EXPECT_EQ(effect_probe::standingRegistration(unbuilt, registration.version, error), nullptr);
        EXPECT_NE(error.find("not built yet"), std::string::npos) << unbuilt;
        break;
    }
    // The missing file passes parsing, which does not open it. It fails in renderProbe, with its
    // path in the reason.
    ProbeOptions missing =
        options({"--class", "blur", "--version", "4", "--input", "/no/such.png", "--out", "a.png"});
    EXPECT_FALSE(effect_probe::renderProbe(missing, error));
    EXPECT_NE(error.find("/no/such.png"), std::string::npos);
}

} // namespace
