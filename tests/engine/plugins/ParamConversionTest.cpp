/*
 * Checks how device parameter values are read as scalars and vectors, how parameter names become
 * shader uniform names, and how beat division indices map to lengths in beats. Every parameter is
 * built with paramWith, which sets its values under a default transport state. The cases then read
 * back through paramAs, uniformNameFor and beatMultiplierForIndex.
 */
#include "engine/plugins/ParamConversion.h"
#include "engine/plugins/BeatMultiplier.h"
#include "engine/plugins/VideoPluginShaderProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using quenlark::foundation::Symbol;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::TransportState;

// Wraps the values in a fresh parameter named "value", so each case starts without earlier state.
std::shared_ptr<DeviceParam> paramWith(std::vector<DeviceParamValue> values) {
    auto parameter = std::make_shared<DeviceParam>("value"_sym);
    parameter->setValues(std::move(values), TransportState());
    return parameter;
}

TEST(ParamConversion, ReadsTheFirstValueAsIntFloatAndBool) {
    struct Case {
        std::vector<DeviceParamValue> values;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // Only the first value is read. Ints truncate toward zero (2.75 gives 2, -1.5 gives -1). A
    // bool is true from 0.5 upward, so 0.49 gives false and 0.5 gives true. An empty list or a
    // symbol reads as zero. In {0.25, 9} the 9 is ignored, so 0.25 gives 0, 0.25 and false.
    const Case cases[] = {
        {{}, 0, 0.0f, false},    {{2.75f}, 2, 2.75f, true},      {{-1.5f}, -1, -1.5f, false},
        {{3}, 3, 3.0f, true},    {{"text"_sym}, 0, 0.0f, false}, {{0.49f}, 0, 0.49f, false},
        {{0.5f}, 0, 0.5f, true}, {{1}, 1, 1.0f, true},           {{0.25f, 9.0f}, 0, 0.25f, false},
    };
    for (const auto& c : cases) {
        const auto held = paramWith(c.values);
        const auto& parameter = *held;
        SCOPED_TRACE(::testing::Message() << "first value " << parameter.getFloat(0, -99.0f));
        EXPECT_EQ(paramAs<int>(parameter), c.asInt);
        EXPECT_EQ(paramAs<float>(parameter), c.asFloat);
        EXPECT_EQ(paramAs<bool>(parameter), c.asBool);
    }
}

// Vectors take as many leading values as they have components and fill the rest with 0. A symbol
// in the middle reads as 0 without shifting the values after it, and values beyond the fourth are
// dropped.
TEST(ParamConversion, ReadsVectorsFromTheLeadingValuesWithMissingOnesZero) {
    const auto two = paramWith({0.5f, 2});
    EXPECT_EQ(paramAs<glm::vec2>(*two), glm::vec2(0.5f, 2.0f));
    EXPECT_EQ(paramAs<glm::vec3>(*two), glm::vec3(0.5f, 2.0f, 0.0f));
    EXPECT_EQ(paramAs<glm::vec4>(*two), glm::vec4(0.5f, 2.0f, 0.0f, 0.0f));
    const auto five = paramWith({1.0f, 2.0f, "x"_sym, 4.0f, 5.0f});
    EXPECT_EQ(paramAs<glm::vec4>(*five), glm::vec4(1.0f, 2.0f, 0.0f, 4.0f));
}

TEST(UniformNaming, PrefixesUAndCapitalisesTheFirstLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"dryWet", "uDryWet"}, {"size", "uSize"}, {"Amount", "uAmount"}, {"x", "uX"}, {"2d", "u2d"}};
    for (const auto& [name, uniform] : cases)
        EXPECT_EQ(VideoPluginShaderProcessor::uniformNameFor(DeviceParam(Symbol(name))), Symbol(uniform))
            << name;
}

TEST(BeatMultiplier, MapsEachDivisionIndexToItsLengthInBeats) {
    // Indices 0 to 9 map to the listed lengths. Any index outside that range, including -1, 10 and
    // a value near the int minimum, gives one beat.
    const std::pair<int, float> cases[] = {
        {0, 0.25f}, {1, 1.0f / 3.0f}, {2, 0.5f},  {3, 2.0f / 3.0f}, {4, 1.0f},  {5, 4.0f / 3.0f},   {6, 2.0f},
        {7, 4.0f},  {8, 8.0f},        {9, 16.0f}, {-1, 1.0f},       {10, 1.0f}, {-2147483647, 1.0f}};
    for (const auto& [index, beats] : cases)
        EXPECT_EQ(beatMultiplierForIndex(index), beats) << index;
}

} // namespace
