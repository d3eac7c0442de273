/*
 * Checks the IsfValues helpers that read typed values from value lists, keep stored lists at a
 * fixed length, map parameter values into ranges and parse slot mappings. Each test feeds values
 * in, reads them back through one helper and compares the result.
 */
#include "plugins/isf/effect/IsfValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::TransportState;

namespace {

TEST(IsfValues, ReadsEachValueKindWithItsDefault) {
    // The list mixes an int, floats, a Symbol, a NaN and a float beyond int range, so each
    // conversion path is exercised.
    const IsfValueList values{
        std::int32_t(3), 0.75f, Symbol("text"), -2.9f, 0.4f, std::numeric_limits<float>::quiet_NaN(), 1e20f};
    EXPECT_EQ(valueAsFloat(values, 0, 9.0f), 3.0f);
    EXPECT_EQ(valueAsFloat(values, 1, 9.0f), 0.75f);
    // Both a Symbol and an index past the end give the default.
    EXPECT_EQ(valueAsFloat(values, 2, 9.0f), 9.0f);
    EXPECT_EQ(valueAsFloat(values, 7, 9.0f), 9.0f);
    EXPECT_EQ(valueAsInt(values, 0, 9), 3);
    // Floats are truncated toward zero, so -2.9 reads as -2.
    EXPECT_EQ(valueAsInt(values, 3, 9), -2);
    EXPECT_EQ(valueAsInt(values, 2, 9), 9);
    // NaN reads as 0, and 1e20 saturates to the int maximum.
    EXPECT_EQ(valueAsInt(values, 5, 9), 0);
    EXPECT_EQ(valueAsInt(values, 6, 9), std::numeric_limits<int>::max());
    EXPECT_TRUE(valueAsBool(values, 0, false));
    EXPECT_TRUE(valueAsBool(values, 1, false));
    // 0.4 reads false even with a true default, while 0.75 above reads true.
    EXPECT_FALSE(valueAsBool(values, 4, true));
    EXPECT_TRUE(valueAsBool(values, 2, true));
    EXPECT_FALSE(valueAsBool(values, 9, false));
}

TEST(IsfValues, AStoredListKeepsTheLengthItFirstHad) {
    IsfValueList stored;
    // The first store fixes the length at two. A longer list is then cut to that length, and a
    // shorter one overwrites only its leading entries.
    storeIsfValues(stored, {0.1f, 0.2f});
    storeIsfValues(stored, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    EXPECT_EQ(stored, (IsfValueList{1.0f, 2.0f}));
    storeIsfValues(stored, {7.0f});
    EXPECT_EQ(stored, (IsfValueList{7.0f, 2.0f}));
}

TEST(IsfValues, ASlotValueLandsInsideTheRangeWhicheverWayRoundItIs) {
    DeviceParam param(Symbol("genericParam0"));
    struct Case {
        float value, min, max, expected;
    };
    // With the range 4 to 0, 0.25 gives 4 - 0.25 * 4 = 3. The value 1.5 is clamped to the top of
    // the range, 4, and -1 lands on the minimum, -1.
    for (const Case& c : {Case{0.5f, 0.0f, 4.0f, 2.0f}, Case{0.25f, 4.0f, 0.0f, 3.0f},
                          Case{1.5f, 0.0f, 4.0f, 4.0f}, Case{-1.0f, -1.0f, 1.0f, -1.0f}}) {
        param.setValues({c.value}, TransportState());
        EXPECT_EQ(paramValueInRange(param, c.min, c.max), c.expected)
            << c.value << " " << c.min << " " << c.max;
    }
}

TEST(IsfValues, MapParamListsArePairsAndTriples) {
    const Symbol none("none"), amount("amount"), tint("tint");
    struct Case {
        const char* name;
        IsfValueList values;
        std::vector<std::tuple<int, Symbol, int>> expected;
    };
    // The target none makes a pair that clears the slot, giving an empty Symbol and component 0.
    // Any other target needs an int component, or the entry is dropped. A slot that is not a
    // usable int, such as 16, -1 or 1.0f, skips two values before the walk resumes.
    const Case cases[]{
        {"clear one slot", {3, none}, {{3, Symbol(), 0}}},
        {"a triple", {3, tint, 2}, {{3, tint, 2}}},
        {"a float component is ignored", {3, tint, 2.0f}, {}},
        {"a missing component is ignored", {3, tint}, {}},
        {"pairs and triples mixed",
         {0, amount, 0, 1, none, 2, tint, 1},
         {{0, amount, 0}, {1, Symbol(), 0}, {2, tint, 1}}},
        {"a slot out of range steps over two", {16, amount, 5, none}, {{5, Symbol(), 0}}},
        {"a negative slot steps over two", {-1, amount, 4, none}, {{4, Symbol(), 0}}},
        {"a float slot steps over two", {1.0f, none, 2, none}, {{2, Symbol(), 0}}},
        {"a trailing single value ends the walk", {0, none, 7}, {{0, Symbol(), 0}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::tuple<int, Symbol, int>> parsed;
        for (const auto& entry : parseSlotMappings(c.values))
            parsed.emplace_back(entry.slot, entry.target, entry.component);
        EXPECT_EQ(parsed, c.expected) << c.name;
    }
}

} // namespace
