/*
 * Tests the table that tabula voices paint into: where a note's band falls and how wide it is, how
 * notes wrap into the range, how colours mix from start to end, how overlapping weights combine
 * into bytes, and how soft edges and bad device values are handled. bandOf paints one voice into a
 * fresh table and reads back the span of entries with nonzero alpha in the float sums. The other
 * tests call updateBytes and read the byte entries.
 */
#include "plugins/instruments/tabula/TabulaTable.h"
#include "plugins/instruments/tabula/OklabMix.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

const glm::vec3 red{1.0f, 0.0f, 0.0f};
const glm::vec3 green{0.0f, 1.0f, 0.0f};
const glm::vec3 blue{0.0f, 0.0f, 1.0f};

// Red to blue; every other field keeps TabulaBandLayout's defaults.
TabulaBandLayout redToBlue() {
    TabulaBandLayout layout;
    layout.colourStart = red;
    layout.colourEnd = blue;
    return layout;
}

// The first and the end entry of the band a note paints alone.
std::pair<int, int> bandOf(const TabulaBandLayout& layout, int note, float size = 1.0f) {
    // The sums are read without clearSums, so a new table's sums are taken to start at zero.
    TabulaTable table;
    table.addVoiceToLookupTable(layout, note, 1.0f, size);
    int first = -1, end = -1;
    // end is one past the last painted entry; both stay -1 when nothing is painted.
    for (int index = 0; index < TabulaTable::width; ++index) {
        if (table.sum(index).a > 0.0f) {
            if (first < 0)
                first = index;
            end = index + 1;
        }
    }
    return {first, end};
}

void expectColour(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-3f);
    EXPECT_NEAR(actual.g, expected.g, 1e-3f);
    EXPECT_NEAR(actual.b, expected.b, 1e-3f);
}

} // namespace

TEST(TabulaTable, BandsArePlacedByPitchAndRoundedIntoTheTable) {
    struct Case {
        const char* name;
        int start, end, note;
        float size;
        std::pair<int, int> band;
    };
    // Range 60 to 84: note 60 at width 1 paints entries 0 to 81 and at width 2 entries 0 to 122.
    // With start 84 and end 60, note 84 still lands at the left and note 60 ends at entry 2046.
    // Equal start and end paint the whole span, and note 86 paints nothing.
    const Case cases[] = {
        {"note start, width 1", 60, 84, 60, 1.0f, {0, 82}},
        {"note start, width 2, clipped at 0", 60, 84, 60, 2.0f, {0, 123}},
        {"start above end: the start still at the left", 84, 60, 84, 1.0f, {0, 82}},
        {"start above end: the end at the right, 2047 never written", 84, 60, 60, 1.0f, {1966, 2047}},
        {"start equals end: the whole span", 70, 70, 70, 1.0f, {0, 2047}},
        {"outside the range", 60, 84, 86, 1.0f, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = redToBlue();
        layout.noteStart = c.start;
        layout.noteEnd = c.end;
        EXPECT_EQ(bandOf(layout, c.note, c.size), c.band);
    }
}

TEST(TabulaTable, NotesWrapIntoTheRange) {
    struct Case {
        int wrap, note, position;
    };
    // Range 60 to 63: wrap 0 drops notes outside it; 1 wraps over the four notes (64 to 60, 59 to
    // 63); 2 folds back from the ends (64 to 62, 65 to 61); 3 clamps (50 to 60, 90 to 63); an
    // unknown wrap 5 gives -1 even for a note inside the range.
    const Case cases[] = {{0, 64, -1}, {0, 59, -1}, {1, 64, 60}, {1, 59, 63}, {2, 64, 62},
                          {2, 65, 61}, {3, 50, 60}, {3, 90, 63}, {5, 61, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrap << ", note " << c.note);
        auto layout = redToBlue();
        layout.noteStart = 60;
        layout.noteEnd = 63;
        layout.noteWrap = c.wrap;
        EXPECT_EQ(tabulaNotePosition(layout, c.note), c.position);
    }
    // The older instrument clamps into start .. end + 1: notes above the range fall out.
    auto older = redToBlue();
    older.noteStart = 60;
    older.noteEnd = 63;
    older.noteWrap = 3;
    older.clampPastEnd = true;
    EXPECT_EQ(tabulaNotePosition(older, 90), -1);
    EXPECT_EQ(tabulaNotePosition(older, 50), 60);
    // With the lowest note at 0 an unwrapped note outside lands on 0.
    TabulaBandLayout fromZero;
    fromZero.noteStart = 0;
    fromZero.noteEnd = 10;
    EXPECT_EQ(tabulaNotePosition(fromZero, 50), 0);
}

TEST(TabulaTable, ColoursMixFromStartToEndAcrossTheRange) {
    struct Case {
        int start, end, note;
        float mix;
    };
    // The mix runs from 0 at noteStart to 1 at noteEnd, whichever of the two is higher; when they
    // are equal the note gets 0.5.
    const Case cases[] = {
        {60, 84, 60, 0.0f}, {60, 84, 84, 1.0f}, {84, 60, 84, 0.0f}, {84, 60, 60, 1.0f}, {70, 70, 70, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << ", note " << c.note);
        auto layout = redToBlue();
        layout.noteStart = c.start;
        layout.noteEnd = c.end;
        TabulaTable table;
        table.addVoiceToLookupTable(layout, c.note, 1.0f, 1.0f);
        const auto [first, end] = bandOf(layout, c.note);
        // The colour is read at the band's first entry; the vec3 drops the sum's alpha.
        expectColour(glm::vec3(table.sum(first)), mixOklab(red, blue, c.mix));
    }
}

TEST(TabulaTable, OverlapsAverageUpToFullWeightAndAddBeyond) {
    auto redLayout = redToBlue();
    auto greenLayout = redToBlue();
    greenLayout.colourStart = green;
    TabulaTable table;
    table.clearSums();
    // Two voices of weight 0.5 add up to full weight, so the bytes hold their mean: about half red
    // and half green, with alpha 255.
    table.addVoiceToLookupTable(redLayout, 60, 0.5f, 1.0f);
    table.addVoiceToLookupTable(greenLayout, 60, 0.5f, 1.0f);
    table.updateBytes();
    const auto& mean = table.entry(10);
    EXPECT_NEAR(mean[0], 127, 1);
    EXPECT_NEAR(mean[1], 127, 1);
    EXPECT_EQ(mean[3], 255);
    // Entry 100 lies past the width-1 band, which ends at entry 81.
    EXPECT_EQ(table.entry(100)[3], 0);

    table.clearSums();
    // At weight 1 each the total exceeds full weight and the colours add, leaving both channels
    // near 255.
    table.addVoiceToLookupTable(redLayout, 60, 1.0f, 1.0f);
    table.addVoiceToLookupTable(greenLayout, 60, 1.0f, 1.0f);
    table.updateBytes();
    const auto& added = table.entry(10);
    EXPECT_GE(added[0], 254);
    EXPECT_GE(added[1], 254);
    EXPECT_EQ(added[3], 255);

    // A lone band of weight 0.25 keeps its colour; alpha carries the weight.
    table.clearSums();
    table.addVoiceToLookupTable(redLayout, 60, 0.25f, 1.0f);
    table.updateBytes();
    EXPECT_GE(table.entry(10)[0], 254);
    // 0.25 of 255 is 63.75, which gives 63, so the alpha byte is rounded down.
    EXPECT_EQ(table.entry(10)[3], 63);
}

TEST(TabulaTable, SoftEdgesReachFullWeightOnlyAtTheCentre) {
    auto layout = redToBlue();
    layout.noteStart = 70;
    layout.noteEnd = 70;
    layout.softness = 1.0f;
    TabulaTable table;
    // Equal start and end paint the whole table; with softness 1 the weight is full only at entry
    // 1024, half at 512 and near zero by entry 10.
    table.addVoiceToLookupTable(layout, 70, 1.0f, 1.0f);
    EXPECT_NEAR(table.sum(1024).a, 1.0f, 1e-4f);
    EXPECT_NEAR(table.sum(512).a, 0.5f, 1e-3f);
    EXPECT_LT(table.sum(10).a, 0.01f);
    layout.softness = 0.0f;
    TabulaTable hard;
    hard.addVoiceToLookupTable(layout, 70, 1.0f, 1.0f);
    // Softness 0 gives full weight even close to the edge.
    EXPECT_EQ(hard.sum(10).a, 1.0f);
}

TEST(OklabMix, EndsGiveTheColoursAndNothingGoesNegative) {
    expectColour(mixOklab(red, blue, 0.0f), red);
    expectColour(mixOklab(red, blue, 1.0f), blue);
    // Intermediate mixes of red and green are checked for negative channels.
    for (const float t : {0.25f, 0.5f, 0.75f}) {
        const auto mixed = mixOklab(red, green, t);
        EXPECT_GE(mixed.r, 0.0f);
        EXPECT_GE(mixed.g, 0.0f);
        EXPECT_GE(mixed.b, 0.0f);
    }
}

// A device can send any float: a negative opacity, or NaN for a brightness or a colour.
// None of it reaches the bytes as anything but 0 to 255.
TEST(TabulaTable, NegativeAndUndefinedValuesFromTheDeviceWriteNoColour) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        void (*spoil)(TabulaBandLayout&, float);
        std::array<std::uint8_t, 4> firstEntry;
    };
    // A negative opacity gives no weight, a NaN brightness paints no band, and a NaN colour keeps
    // the weight but writes black; the last entry stays empty in every case.
    const Case cases[] = {
        {"negative opacity: no weight", [](TabulaBandLayout& l, float) { l.opacity = -2.0f; }, {0, 0, 0, 0}},
        {"NaN brightness: no band",
         [](TabulaBandLayout& l, float n) { l.brightnessStart = n; },
         {0, 0, 0, 0}},
        {"NaN colour: black at full weight",
         [](TabulaBandLayout& l, float n) { l.colourStart = glm::vec3(n); },
         {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = redToBlue();
        // Each case spoils a single field with NaN or a fixed value before painting note 60.
        c.spoil(layout, nan);
        TabulaTable table;
        table.addVoiceToLookupTable(layout, 60, 1.0f, 1.0f);
        table.updateBytes();
        EXPECT_EQ(table.entry(0), c.firstEntry);
        EXPECT_EQ(table.entry(TabulaTable::width - 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }
}
