/*
 * Renders ISF shaders through the effect rig and checks the pixels that come out. The areas
 * covered are dry/wet mixing, multi-pass targets and their sizes, persistent and float pass
 * buffers, the frame counter and clock, image inputs, imports and live edits. Most tests call
 * load, which calls make and points isfPath at a written shader file. They then drive frames and
 * read pixels back with the testing helpers. SetUp builds source at frameSize before each test,
 * and load must come before frames because frames renders through the effect that load rebuilt.
 */
#include "tests/plugins/isf/effect/IsfEffectRig.h"

#include <juce_graphics/juce_graphics.h>

namespace isf_testing {
namespace {

using quenlark::lumatrope::Fbo;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::readPixels;
using Rgba8 = quenlark::lumatrope::testing::Rgba8;

// 64 by 36 keeps the halves whole: the half-size pass test expects a 32 by 18 target, whose
// RENDERSIZE / 255 reads back as red 32 and green 18.
constexpr glm::ivec2 frameSize{64, 36};

// Resolves a fixture name against LUMATROPE_SOURCE_DIR, so fixture reads do not depend on the
// working directory.
std::string fixture(const std::string& name) {
    return std::string(LUMATROPE_SOURCE_DIR) + "/tests/plugins/isf/fixtures/" + name;
}

// Reads the whole file as text; a file that cannot be opened yields an empty string, which the
// later hasProgram check would then catch.
std::string readFile(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A pass into a TARGET that adds a quarter to what the target held, then a pass showing it.
std::string accumulating(bool persistent, bool isFloat, const std::string& step) {
    // The flags go into the JSON header as literals, while step is spliced into GLSL and so must
    // be a float literal such as 0.25. Pass 0 reads acc at its own pixel before writing, which is
    // what lets PERSISTENT and FLOAT change the result.
    return std::string("/*{\"INPUTS\": [], \"PASSES\": [{\"TARGET\": \"acc\", \"PERSISTENT\": ") +
           (persistent ? "true" : "false") + ", \"FLOAT\": " + (isFloat ? "true" : "false") +
           "}, {}]}*/\n"
           "void main() {\n"
           "    vec4 before = IMG_THIS_NORM_PIXEL(acc);\n"
           "    if (PASSINDEX == 0)\n"
           "        gl_FragColor = vec4(before.rgb + " +
           step +
           ", 1.0);\n"
           "    else\n"
           "        gl_FragColor = before;\n"
           "}\n";
}

class IsfRenderTest : public IsfEffectRig {
  protected:
    // Loads the shader text as a file of its own and renders the frames; the last picture.
    std::shared_ptr<Fbo> load(const std::string& name, const std::string& text) {
        // make rebuilds the effect on each call, so one test may load several shaders in turn. The
        // returned target starts filled with {9, 99, 199, 77}, so a checked pixel only matches if
        // the render wrote it.
        make();
        set("isfPath", {Symbol(write(name, text))});
        EXPECT_TRUE(effect->hasProgram()) << name;
        return makeFbo(frameSize, {9, 99, 199, 77});
    }
    void frames(int count, const std::shared_ptr<Fbo>& input, const std::shared_ptr<Fbo>& target,
                const SidechainTextures& images = {}) {
        // Every frame renders at time 0.0, so these frames differ only by frame count and pass
        // buffers, never by the clock.
        for (int frame = 0; frame < count; ++frame)
            renderFrame(input, target, 0.0, images);
    }
    void SetUp() override {
        IsfEffectRig::SetUp();
        // source is rebuilt for each test at frameSize, so reads at coordinates up to 63, 35 stay
        // inside it.
        source = patternFbo(frameSize);
    }
    std::shared_ptr<Fbo> source;
};

TEST_F(IsfRenderTest, DryWetMixesTheShaderIntoTheSource) {
    const auto target = load("Invert.fs", readFile(fixture("v2_filter_invert.fs")));
    set("amount", {1.0f});
    set("Dry/Wet", {0.0f});
    // At Dry/Wet 0 the output must equal the source byte for byte, not just nearly.
    frames(1, source, target);
    EXPECT_EQ(readPixels(target), readPixels(source)) << "dry: the source exactly";

    set("Dry/Wet", {1.0f});
    frames(1, source, target);
    const Rgba8 in = pixelAt(source, 10, 30);
    // Full wet with amount 1 inverts each colour channel and keeps the source alpha.
    EXPECT_TRUE(nearColor(pixelAt(target, 10, 30), {Rgba8(255 - in.r, 255 - in.g, 255 - in.b, in.a)}));

    // Equal alphas at half: the colours average and the alpha stays.
    set("Dry/Wet", {0.5f});
    frames(1, source, target);
    // Averaging in and 255 - in puts every channel at 127.5, which reads back as 128 whatever the
    // source pixel was.
    EXPECT_TRUE(nearColor(pixelAt(target, 10, 30), {128, 128, 128, in.a}));
}

TEST_F(IsfRenderTest, TheMixWeighsColoursByAlpha) {
    const char* const clear =
        "/*{\"INPUTS\": []}*/\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 0.0); }\n";
    const auto target = load("Clear.fs", clear);
    const auto opaque = makeFbo(frameSize, {0, 0, 255, 255});
    set("Dry/Wet", {0.5f});
    frames(1, opaque, target);
    // The shader's colour carries no alpha, so the source's colour stands at half its alpha.
    EXPECT_TRUE(nearColor(pixelAt(target, 3, 3), {0, 0, 255, 128}));
    set("Dry/Wet", {1.0f});
    const auto empty = makeFbo(frameSize, {0, 0, 255, 0});
    frames(1, empty, target);
    // Nothing on either side: halfway between the colours, transparent.
    EXPECT_TRUE(nearColor(pixelAt(target, 3, 3), {128, 0, 128, 0}));
}

TEST_F(IsfRenderTest, APassIntoAHalfSizeTargetIsReadByTheNextPassInTheSameFrame) {
    // Pass 0 renders into small at $WIDTH/2 by floor($HEIGHT/2), 32 by 18 here, and writes its own
    // RENDERSIZE as a colour; pass 1 reads that back in the same frame.
    const char* const twoPasses = R"isf(/*{"INPUTS": [], "PASSES": [
        {"TARGET": "small", "WIDTH": "$WIDTH/2", "HEIGHT": "floor($HEIGHT/2)"}, {}]}*/
void main() {
    vec4 lowRes = IMG_NORM_PIXEL(small, isf_FragNormCoord);
    vec2 smallSize = IMG_SIZE(small);
    if (PASSINDEX == 0)
        gl_FragColor = vec4(RENDERSIZE / 255.0, 0.0, 1.0);
    else
        gl_FragColor = vec4(lowRes.rg, smallSize.x / RENDERSIZE.x, 1.0);
}
)isf";
    const auto target = load("Half.fs", twoPasses);
    frames(1, source, target);
    // Red 32 and green 18 come from pass 0's size, and blue 128 comes from 32 / 64 = 0.5. Two
    // far-apart pixels show that small was sampled across the whole frame.
    EXPECT_TRUE(nearColor(pixelAt(target, 5, 5), {32, 18, 128, 255}));
    EXPECT_TRUE(nearColor(pixelAt(target, 60, 30), {32, 18, 128, 255}));
}

TEST_F(IsfRenderTest, PassBuffersKeepOrClearTheLastFrame) {
    struct Case {
        const char* name;
        bool persistent;
        bool isFloat;
        const char* step;
        int frames;
        int expectedRed;
    };
    // Three persistent steps of 0.25 give 0.75, which reads as 191. Clearing each frame leaves a
    // single 0.25, which reads as 64. Ten float steps of 0.001 give 0.01, and times 25 that is
    // 0.25, or 64. In 8 bits each 0.001 step is about a quarter of a level and rounds away, so red
    // stays 0.
    const Case cases[]{
        {"persistent feedback", true, false, "0.25", 3, 191},
        {"cleared each frame", false, false, "0.25", 3, 64},
        // 0.001 a frame is lost in 8 bits and kept in floats: 10 frames, read times 25.
        {"float buffer", true, true, "0.001", 10, 64},
        {"8-bit buffer", true, false, "0.001", 10, 0},
    };
    for (const Case& c : cases) {
        std::string text = accumulating(c.persistent, c.isFloat, c.step);
        // For the small step, the showing pass scales by 25 so that the accumulated 0.01 becomes
        // readable; 22 is the length of the statement being replaced.
        if (std::string(c.step) == "0.001")
            text.replace(text.find("gl_FragColor = before;"), 22,
                         "gl_FragColor = vec4(before.rgb * 25.0, 1.0);");
        const auto target = load(std::string(c.name) + ".fs", text);
        frames(c.frames, source, target);
        EXPECT_NEAR(pixelAt(target, 20, 20).r, c.expectedRed, 1) << c.name;
    }
}

TEST_F(IsfRenderTest, ANewSizeStartsEveryPassBufferAfresh) {
    const auto target = load("Feedback.fs", accumulating(true, false, "0.25"));
    frames(2, source, target);
    // Two persistent frames of 0.25 give 0.5, which reads as 128.
    EXPECT_NEAR(pixelAt(target, 2, 2).r, 128, 1);
    const auto bigSource = patternFbo({96, 54});
    const auto bigTarget = makeFbo({96, 54});
    // At the new 96 by 54 size the buffers start empty, so one frame reads 64 rather than carrying
    // on from 128.
    frames(1, bigSource, bigTarget);
    EXPECT_NEAR(pixelAt(bigTarget, 2, 2).r, 64, 1);
    set("reset", {1});
    frames(1, bigSource, bigTarget);
    EXPECT_NEAR(pixelAt(bigTarget, 2, 2).r, 64, 1) << "a reset starts afresh too";
}

TEST_F(IsfRenderTest, TheFrameCounterRunsFromZeroAfterEachLoad) {
    const char* const counter =
        "/*{\"INPUTS\": []}*/\n"
        "void main() { gl_FragColor = vec4(float(FRAMEINDEX) / 255.0, 0.0, 0.0, 1.0); }\n";
    const auto target = load("Counter.fs", counter);
    // FRAMEINDEX / 255 stored in 8 bits reads back as the index itself, so red equals the frame
    // number.
    for (int expected : {0, 1, 2}) {
        frames(1, source, target);
        EXPECT_EQ(pixelAt(target, 0, 0).r, expected);
    }
    set("reset", {1});
    frames(1, source, target);
    // After a reset the counter starts again at 0, just as after a load.
    EXPECT_EQ(pixelAt(target, 0, 0).r, 0);
}

TEST_F(IsfRenderTest, TimeAndItsDeltaComeFromTheTransportClock) {
    const char* const clock =
        "/*{\"INPUTS\": []}*/\n"
        "void main() { gl_FragColor = vec4(TIME / 10.0, TIMEDELTA, BEAT / 10.0, 1.0); }\n";
    // Pins the clock at 50 while the shader loads, which is the point the first delta is measured
    // from.
    quenlark::foundation::ScopedTimeSource now([] { return 50.0; });
    const auto target = load("Clock.fs", clock);
    const quenlark::foundation::live::TransportState transport(2.5, 120.0, 52.0, 0.0, false);
    effect->update(transport);
    effect->render(transport, source, target, {});
    // The first frame's delta runs from the load: 2 s, clamped to 1 by the 8-bit target.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {51, 255, 64, 255}));
    renderFrame(source, target, 52.5);
    // At 52.5, TIME 2.5 reads as 64, a delta of 0.5 reads as 128, and blue 0 shows BEAT reading 0
    // on this frame.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 0), {64, 128, 0, 255}));
}

TEST_F(IsfRenderTest, EmptyPassesCopyTheSource) {
    const auto target = load("Empty.fs", readFile(fixture("empty_passes.fs")));
    frames(1, source, target);
    // With no passes to run, the output equals the source exactly.
    EXPECT_EQ(readPixels(target), readPixels(source));
}

TEST_F(IsfRenderTest, PassSizesThatAreNoNumberOrTooSmallAreKeptUsable) {
    const auto target = load("Odd.fs", readFile(fixture("pass_size_not_a_number.fs")));
    frames(1, source, target);
    // "0/0" gives the render width, "-5" one pixel: RENDERSIZE / 1000 of the first pass.
    EXPECT_TRUE(nearColor(pixelAt(target, 30, 20), {16, 0, 0, 255}));

    // The program reads only the size of "wide", never its pixels.
    const char* const huge =
        R"isf(/*{"INPUTS": [], "PASSES": [{"TARGET": "wide", "WIDTH": "$WIDTH*1000000", "HEIGHT": "1"}, {}]}*/
void main() {
    gl_FragColor = PASSINDEX == 0 ? vec4(1.0) : vec4(IMG_SIZE(wide).x > 1000.0 ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
)isf";
    // $WIDTH*1000000 asks for a target 64000000 pixels wide; the test only requires that loading
    // and rendering still work and that IMG_SIZE reports more than 1000.
    const auto hugeTarget = load("Huge.fs", huge);
    frames(1, source, hugeTarget);
    // Pure red means IMG_SIZE(wide).x came out above 1000 in the second pass.
    EXPECT_EQ(pixelAt(hugeTarget, 3, 3), Rgba8(255, 0, 0, 255));
}

TEST_F(IsfRenderTest, TransitionsReadTheirTwoPicturesAndMissingTapsReadThePlaceholder) {
    const auto target = load("Fade.fs", readFile(fixture("transition_crossfade.fs")));
    set("progress", {0.5f});
    const auto start = makeFbo(frameSize, {200, 0, 0, 255});
    const auto end = makeFbo(frameSize, {0, 0, 200, 255});
    // Images are fed by input name. At progress 0.5, start red 200 and end blue 200 each give
    // half, so the result is {100, 0, 100}.
    frames(1, source, target, {{Symbol("startImage"), start}, {Symbol("endImage"), end}});
    EXPECT_TRUE(nearColor(pixelAt(target, 30, 18), {100, 0, 100, 255}));
    // A null endImage reads the placeholder, and the expected blue of 0 shows that it adds no
    // colour at half progress.
    frames(1, source, target, {{Symbol("startImage"), start}, {Symbol("endImage"), nullptr}});
    EXPECT_TRUE(nearColor(pixelAt(target, 30, 18), {100, 0, 0, 255}));
}

TEST_F(IsfRenderTest, ImageInputsNameTheTracksTheyReadEachFrame) {
    load("Fade.fs", readFile(fixture("transition_crossfade.fs")));
    set("startImage", {5});
    set("endImage", {6, Symbol("Pre FX")});
    // The sidechains are cleared first, so update alone, given an empty transport, must rebuild
    // the routing from the image inputs.
    effect->clearSidechains();
    effect->update({});
    const auto& routed = effect->getSidechains();
    EXPECT_EQ(routed.at(Symbol("startImage")), (quenlark::foundation::TrackOutputKey{5, Symbol("Post FX")}));
    EXPECT_EQ(routed.at(Symbol("endImage")), (quenlark::foundation::TrackOutputKey{6, Symbol("Pre FX")}));
}

TEST_F(IsfRenderTest, TheOlderConventionsWithAVertexFileRender) {
    // The vertex file is written before load so that it already exists when the fragment shader is
    // compiled.
    write("Mirror.vs", readFile(fixture("v1_filter_mirror.vs")));
    const auto target = load("Mirror.fs", readFile(fixture("v1_filter_mirror.fs")));
    frames(1, source, target);
    // Each edge matches the opposite edge of the source within a tolerance of 4, which shows the
    // horizontal mirror.
    EXPECT_TRUE(nearColor(pixelAt(target, 0, 5), pixelAt(source, 63, 5), 4));
    EXPECT_TRUE(nearColor(pixelAt(target, 63, 5), pixelAt(source, 0, 5), 4));
}

// Writes a 16 by 16 single-colour image in the given format, creating parent folders first. The
// ASSERTs return only from this void helper, so the calling test carries on and fails at its pixel
// checks.
void writeImage(const std::filesystem::path& file, juce::Colour colour, juce::ImageFileFormat& format) {
    juce::Image image(juce::Image::RGB, 16, 16, true);
    image.clear(image.getBounds(), colour);
    std::filesystem::create_directories(file.parent_path());
    juce::FileOutputStream stream{juce::File(file.string())};
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(format.writeImageToStream(image, stream));
}

TEST_F(IsfRenderTest, ImportedJpegAndPngImagesRender) {
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // Even at quality 1.0, the JPEG check below needs a tolerance of 4, while the PNG check uses
    // the default.
    jpeg.setQuality(1.0f);
    // One image sits beside the shader and one sits in a subfolder, and both stay inside the
    // shader's folder.
    writeImage(folder / "overlay.png", juce::Colour(10, 200, 30), png);
    writeImage(folder / "images" / "photo.jpg", juce::Colour(220, 40, 160), jpeg);
    const auto target = load("Imported.fs", readFile(fixture("imported_images.fs")));
    frames(1, source, target);
    EXPECT_TRUE(nearColor(pixelAt(target, 10, 18), {10, 200, 30, 255}));
    EXPECT_TRUE(nearColor(pixelAt(target, 50, 18), {220, 40, 160, 255}, 4));
    deliverConsole();
    // The streamed console.front() is only evaluated when the check fails, which is when the
    // console is not empty.
    EXPECT_TRUE(console.empty()) << console.front();
}

TEST_F(IsfRenderTest, ImportsThatLeaveTheFolderOrDoNotDecodeAreLeftOutWithAWarning) {
    std::filesystem::create_directories(folder / "shader");
    juce::PNGImageFormat png;
    writeImage(folder / "outside.png", juce::Colour(255, 255, 255), png);
    // A .png that holds text, so it cannot decode.
    std::ofstream(folder / "shader" / "overlay.png") << "not a picture";
    const auto fragment = (folder / "shader" / "Leaky.fs").string();
    // Four imports: secret climbs out with ../, absolute names the outside file directly, broken
    // does not decode, and notes points at a readme.txt that was never written.
    std::ofstream(fragment) << R"isf(/*{"INPUTS": [], "IMPORTED": {
        "secret": {"PATH": "../outside.png"},
        "absolute": {"PATH": ")isf" +
                                   (folder / "outside.png").string() +
                                   R"isf("},
        "broken": {"PATH": "overlay.png"},
        "notes": {"PATH": "readme.txt"}}}*/
void main() { gl_FragColor = vec4(1.0); }
)isf";
    // Loaded from its own subfolder instead of through load, so that outside.png lies in the
    // parent folder.
    make();
    set("isfPath", {Symbol(fragment)});
    ASSERT_TRUE(effect->hasProgram());
    const auto target = makeFbo(frameSize);
    frames(1, source, target);
    deliverConsole();
    // Messages quote the absolute shader folder, and the refused relative path keeps its
    // unresolved /../. In name order notes falls between broken and secret, yet it adds no line.
    const auto shaderFolder = std::filesystem::absolute(folder / "shader").string();
    // Imports come in the order of their names.
    EXPECT_EQ(
        console,
        (std::vector<std::string>{
            "Refused ISF import image outside the shader's folder: " + (folder / "outside.png").string(),
            "Could not load ISF import image " + shaderFolder + "/overlay.png",
            "Refused ISF import image outside the shader's folder: " + shaderFolder + "/../outside.png"}));
}

TEST_F(IsfRenderTest, AnEditWhileEventsWaitIsSafeAndForgetsThem) {
    const Rgba8 white(255, 255, 255, 255);
    const auto target = load("Flash.fs", readFile(fixture("event_flash.fs")));
    // Waits for the next watchdog poll before the rewrite below.
    quenlark::foundation::Watchdog::waitForNextPoll();
    set("flash", {1});
    // Appending a newline changes the file but not the shader, and the reload happens while the
    // flash set just before is still waiting.
    write("Flash.fs", readFile(fixture("event_flash.fs")) + "\n");
    deliverFileChanges();
    frames(1, source, target);
    // The reload forgot the pending flash, so this frame is not white.
    EXPECT_NE(pixelAt(target, 5, 5), white);
    set("flash", {1});
    frames(1, source, target);
    // A flash set after the reload shows for exactly one frame and is gone on the next.
    EXPECT_EQ(pixelAt(target, 5, 5), white);
    frames(1, source, target);
    EXPECT_NE(pixelAt(target, 5, 5), white);
}

} // namespace
} // namespace isf_testing
