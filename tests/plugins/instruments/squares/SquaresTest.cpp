#include "plugins/instruments/squares/SquareCell.h"
#include "tests/plugins/instruments/support/InstrumentHarness.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using instruments_testing::InstrumentHarness;
using quenlark::foundation::live::TransportState;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::makeFbo;
using quenlark::lumatrope::testing::pixelAt;

using SquaresOnMesa = GlTest;

// A square 64-pixel target holds a 4 x 4 grid of 16-pixel cells.
constexpr int side = 64;
constexpr int cell = 16;

// Full opacity and size whatever the velocity: both envelopes off, no velocity response.
void setFullRectangles(InstrumentHarness& rig, int rows, int columns, int wrap) {
    rig.set("opacityEnvelopeEnabled", {0});
    rig.set("sizeEnvelopeEnabled", {0});
    rig.set("opacity<vel", {0.0f});
    rig.set("size<vel", {0.0f});
    rig.set("rows", {rows});
    rig.set("columns", {columns});
    rig.set("width", {1.0f});
    rig.set("height", {1.0f});
    rig.set("noteoffset", {60});
    rig.set("noteWrap", {wrap});
}

// The cells of the 4 x 4 grid whose centre is lit, counted from the top left.
std::vector<int> litCells(const std::shared_ptr<quenlark::lumatrope::Fbo>& target) {
    std::vector<int> lit;
    for (int index = 0; index < 16; ++index) {
        const int x = (index % 4) * cell + cell / 2;
        const int yFromTop = (index / 4) * cell + cell / 2;
        if (pixelAt(target, x, side - 1 - yFromTop).a > 0)
            lit.push_back(index);
    }
    return lit;
}

// The older instrument: a 2 x 2 grid of 32-pixel cells, rectangles half a cell each way,
// no envelopes.
void setOlderGrid(InstrumentHarness& rig, int noteOffset) {
    rig.set("rows", {2});
    rig.set("columns", {0}); // one column: no division by zero
    rig.set("width", {50.0f});
    rig.set("height", {50.0f});
    rig.set("noteoffset", {noteOffset});
}

std::shared_ptr<quenlark::lumatrope::Fbo> renderOnce(InstrumentHarness& rig) {
    auto target = makeFbo({side, side});
    rig.renderFrame(target);
    return target;
}

} // namespace

TEST(SquareCell, GridSidesCountFromOneAndStayBounded) {
    EXPECT_EQ(squareGridSide(0), 1);
    EXPECT_EQ(squareGridSide(1), 1);
    EXPECT_EQ(squareGridSide(-3), 1);
    EXPECT_EQ(squareGridSide(2), 2);
    EXPECT_EQ(squareGridSide(1 << 30), 1024);
}

// "noteoffset" is any int a device sends: an offset near the limits must neither overflow
// nor move a note into a cell that the arithmetic without limits would not give.
TEST(SquareCell, OffsetsNearTheIntLimitsPlaceNotesAsWithoutLimits) {
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    struct Case {
        int offset, wrap, note;
        std::optional<int> cell;
    };
    // 4 x 4 cells: wrapping counts (note - offset) mod 16, folding repeats every 30 notes.
    const Case cases[] = {
        {most - 5, 0, 127, std::nullopt}, {most - 5, 1, 127, 5}, {most - 5, 2, 127, 5}, {most - 5, 3, 127, 0},
        {least, 0, 0, std::nullopt},      {least, 1, 0, 0},      {least, 2, 60, 8},     {least, 3, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "offset " << c.offset << ", wrap " << c.wrap << ", note " << c.note);
        EXPECT_EQ(squareCellIndex(SquareGrid{4, 4, c.offset, c.wrap}, c.note), c.cell);
    }
}

TEST(SquareCell, CornersStartTopLeftAndKeepSquarePixels) {
    const SquareGrid grid{2, 2, 60, 0};
    const auto stretched = squareCellCorners(grid, 0, {0.5f, 0.5f}, {64, 32}, true);
    EXPECT_EQ(stretched[1], glm::vec2(-1.0f, 1.0f));
    EXPECT_EQ(stretched[2], glm::vec2(0.0f, 0.0f));
    const auto wide = squareCellCorners(grid, 3, {0.5f, 0.5f}, {64, 32}, false);
    EXPECT_EQ(wide[0], glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(wide[3], glm::vec2(0.0f, -2.0f));
    const auto tall = squareCellCorners(grid, 3, {0.5f, 0.5f}, {32, 64}, false);
    EXPECT_EQ(tall[0], glm::vec2(2.0f, 0.0f));
}

TEST_F(SquaresOnMesa, NotesLightTheirCellsByTheWrapRule) {
    struct Case {
        int wrap;
        int note;
        std::optional<int> cell;
    };
    const Case cases[] = {
        {0, 60, 0},
        {0, 63, 3},
        {0, 64, 4},
        {0, 75, 15},
        {0, 59, std::nullopt},
        {0, 76, std::nullopt},
        {1, 76, 0},
        {1, 59, 15},
        {2, 76, 14},
        {2, 77, 13},
        {3, 20, 0},
        {3, 90, 15},
        {7, 60, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << ", note " << c.note);
        InstrumentHarness rig("squares", 4);
        ASSERT_TRUE(rig.exists());
        setFullRectangles(rig, 4, 4, c.wrap);
        rig.play({{c.note, 100}});
        const auto target = makeFbo({side, side});
        rig.renderFrame(target);
        const auto lit = litCells(target);
        if (c.cell) {
            ASSERT_EQ(lit.size(), 1u);
            EXPECT_EQ(lit[0], *c.cell);
            // The rectangle fills its cell to the edges and no further.
            const int x = (*c.cell % 4) * cell;
            const int y = side - 1 - (*c.cell / 4) * cell;
            EXPECT_EQ(pixelAt(target, x, y), quenlark::lumatrope::testing::Rgba8(255, 255, 255, 255));
        } else {
            EXPECT_TRUE(lit.empty());
        }
    }
}

TEST_F(SquaresOnMesa, WideTargetsKeepSquareCellsUnlessStretched) {
    for (const bool stretch : {false, true}) {
        SCOPED_TRACE(stretch ? "stretched" : "square pixels");
        InstrumentHarness rig("squares", 4);
        setFullRectangles(rig, 3, 3, 0);
        rig.set("stretchMode", {stretch ? 1 : 0});
        rig.play({{60, 100}});
        const auto target = makeFbo({64, 36});
        rig.renderFrame(target);
        // 10 pixels from the top: inside the stretched top row (12 pixels high), below the
        // square one (21.3 pixels wide, so 7.3 pixels of it show under the cut-off top).
        EXPECT_EQ(pixelAt(target, 5, 35 - 10).a > 0, stretch);
        EXPECT_GT(pixelAt(target, 5, 35).a, 0);
        EXPECT_EQ(pixelAt(target, 30, 35).a, 0);
    }
}

// The lit pixels' box, measured from the top left, inclusive; all -1 when nothing is lit.
glm::ivec4 litBox(const std::shared_ptr<quenlark::lumatrope::Fbo>& target) {
    const auto size = target->getSize();
    const auto pixels = quenlark::lumatrope::testing::readPixels(target);
    glm::ivec4 box(size.x, size.y, -1, -1);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            if (pixels[static_cast<std::size_t>(y * size.x + x)].a == 0)
                continue;
            const int fromTop = size.y - 1 - y;
            box = glm::ivec4(std::min(box.x, x), std::min(box.y, fromTop), std::max(box.z, x),
                             std::max(box.w, fromTop));
        }
    }
    return box.z < 0 ? glm::ivec4(-1) : box;
}

// On a 320 x 180 picture a 4 x 4 grid of square pixels has 80-pixel cells: the grid is 320
// pixels tall, centred, so the top and bottom rows show 10 pixels each and the middle rows
// start 10 and 90 pixels down. Stretched, the cells are 80 x 45.
TEST_F(SquaresOnMesa, CellsOfAWidePictureAreSquareAndOverflowItsHeight) {
    struct Case {
        int note;
        bool stretch;
        glm::ivec4 box; // left, top, right, bottom
    };
    const Case cases[] = {
        {60, false, {0, 0, 79, 9}},       {63, false, {240, 0, 319, 9}},     {64, false, {0, 10, 79, 89}},
        {70, false, {160, 90, 239, 169}}, {75, false, {240, 170, 319, 179}}, {60, true, {0, 0, 79, 44}},
        {70, true, {160, 90, 239, 134}},  {75, true, {240, 135, 319, 179}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << (c.stretch ? ", stretched" : ""));
        InstrumentHarness rig("squares", 4);
        setFullRectangles(rig, 4, 4, 0);
        rig.set("stretchMode", {c.stretch ? 1 : 0});
        rig.play({{c.note, 100}});
        const auto target = makeFbo({320, 180});
        rig.renderFrame(target);
        EXPECT_EQ(litBox(target), c.box);
    }
}

TEST_F(SquaresOnMesa, OpacityIsSquaredAndSizeFollowsItsDirection) {
    InstrumentHarness rig("squares", 4);
    setFullRectangles(rig, 1, 1, 1);
    rig.set("opacity<vel", {-0.5f}); // full velocity: opacity 0.5
    rig.set("size<vel", {1.0f});
    rig.set("sizeDirection", {1}); // the width only
    rig.play({{60, 127}});
    auto target = makeFbo({side, side});
    rig.renderFrame(target);
    EXPECT_NEAR(pixelAt(target, 32, 32).a, 64, 1);

    InstrumentHarness halfWidth("squares", 4);
    setFullRectangles(halfWidth, 1, 1, 1);
    halfWidth.set("size<vel", {1.0f});
    halfWidth.set("sizeDirection", {1});
    halfWidth.play({{60, 64}}); // size about 0.5
    target = makeFbo({side, side});
    halfWidth.renderFrame(target);
    EXPECT_EQ(pixelAt(target, 32, 1).a, 255);
    EXPECT_EQ(pixelAt(target, 32, 62).a, 255);
    EXPECT_EQ(pixelAt(target, 4, 32).a, 0);
    EXPECT_EQ(pixelAt(target, 59, 32).a, 0);
}

TEST_F(SquaresOnMesa, VoicesFadeOutAfterTheirRelease) {
    InstrumentHarness rig("squares", 3);
    setFullRectangles(rig, 1, 1, 1);
    rig.set("opacityEnvelopeEnabled", {1});
    rig.set("useMs", {1});
    rig.set("opaReleaseMs", {1000.0f});
    rig.play({{60, 127}}, TransportState(0, 120, 0.0, 0, false));
    rig.play({{60, 0}}, TransportState(0, 120, 1.0, 0, false));
    // A transport start keeps the voice.
    rig.instrument().transportStarted(TransportState(0, 120, 1.0, 0, true));
    auto target = makeFbo({side, side});
    rig.renderFrame(target, TransportState(0, 120, 1.5, 0, false));
    const int releasing = pixelAt(target, 32, 32).a;
    EXPECT_GT(releasing, 0);
    EXPECT_LT(releasing, 255);
    target = makeFbo({side, side});
    rig.renderFrame(target, TransportState(0, 120, 2.5, 0, false));
    EXPECT_EQ(pixelAt(target, 32, 32).a, 0);
}

// The older instrument shows a square from its note-on to the first frame after its
// note-off.
TEST_F(SquaresOnMesa, OlderSquaresShowUntilTheFrameAfterTheirNoteOff) {
    InstrumentHarness rig("squares", 2);
    ASSERT_TRUE(rig.exists());
    setOlderGrid(rig, 60);
    auto frame = [&rig] { return renderOnce(rig); };
    // The parameters arrive with the first frame, as from the plug-in manager.
    frame();
    rig.play({{61, 100}, {61, 50}});
    auto target = frame();
    // Cell 1 is the lower half; the rectangle is centred there, 32 x 16 pixels.
    EXPECT_EQ(pixelAt(target, 32, 16).a, 255);
    EXPECT_EQ(pixelAt(target, 4, 16).a, 0);
    EXPECT_EQ(pixelAt(target, 32, 28).a, 0);
    EXPECT_EQ(pixelAt(target, 32, 48).a, 0);

    rig.play({{61, 0}});
    EXPECT_EQ(pixelAt(frame(), 32, 16).a, 255);
    EXPECT_EQ(pixelAt(frame(), 32, 16).a, 0);
}

// The older instrument keeps one square per MIDI note number, 0 to 127 as the voice bank
// does; a velocity other than 0, negative too, starts a note; an offset at the int limit
// places the note far outside the picture.
TEST_F(SquaresOnMesa, OlderSquaresTakeOnlyMidiNotesAndAnyVelocityButZeroStartsOne) {
    InstrumentHarness rig("squares", 2);
    ASSERT_TRUE(rig.exists());
    setOlderGrid(rig, 200);
    auto lowerCell = [&rig] { return pixelAt(renderOnce(rig), 32, 16).a; };
    lowerCell();
    rig.play({{201, 100}});
    EXPECT_EQ(lowerCell(), 0) << "201 is no MIDI note";

    rig.set("noteoffset", {60});
    lowerCell();
    rig.play({{61, 100}});
    EXPECT_EQ(lowerCell(), 255);
    rig.play({{61, -5}});
    EXPECT_EQ(lowerCell(), 255);
    EXPECT_EQ(lowerCell(), 255) << "a negative velocity is no note-off";

    rig.set("noteoffset", {std::numeric_limits<int>::min()});
    EXPECT_EQ(lowerCell(), 0);
}
