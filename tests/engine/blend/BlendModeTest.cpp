// The modes' texts and stage names, and how a track's mode is read from its properties.
#include "engine/blend/BlendMode.h"
#include "engine/blend/TrackBlendMode.h"
#include "foundation/live/model/LiveState.h"
#include "render/ShaderLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace quenlark::lumatrope {
namespace {

using foundation::Symbol;
using foundation::live::DeviceParamValue;

// Fixed values pin the text and stage of a plain mode, an Oklab twin and the last value 57; -1 and
// 58 lie outside the modes and must give empty strings.
TEST(BlendModeNames, NameTextAndStageOfEveryMode) {
    struct Named {
        int value;
        const char* text;
        const char* stage;
    };
    for (const Named& named :
         {Named{0, "Additive", "blendModeAddPlus.frag"},
          Named{5, "Crossfade_Oklab", "blendModeMixPlusOklab.frag"},
          Named{12, "Color Burn", "blendModeColorBurn.frag"},
          Named{57, "Hard Mix_Oklab", "blendModeHardMixOklab.frag"}, Named{-1, "", ""}, Named{58, "", ""}}) {
        EXPECT_EQ(blendModeText(BlendMode(named.value)), named.text) << named.value;
        EXPECT_EQ(blendModeShaderName(BlendMode(named.value)), named.stage) << named.value;
    }
    std::set<std::string> texts;
    // Each mode's text must lead back to the same mode through blendModeNamed, and its stage must
    // have source in ShaderLibrary.
    for (int value = 0; value < blendModeCount; ++value) {
        const auto mode = BlendMode(value);
        const std::string text = blendModeText(mode);
        texts.insert(text);
        EXPECT_EQ(blendModeNamed(Symbol(text)), mode) << text;
        EXPECT_FALSE(ShaderLibrary::getSource(blendModeShaderName(mode)).empty())
            << blendModeShaderName(mode);
        // Odd values are the Oklab twins of the value below, e.g. 5 takes 4's text plus _Oklab.
        if (value % 2 == 1) {
            EXPECT_EQ(text, blendModeText(BlendMode(value - 1)) + "_Oklab");
        }
    }
    // The set drops repeats, so its size falls below blendModeCount if any two modes share a text.
    EXPECT_EQ(int(texts.size()), blendModeCount) << "two modes share a text";
}

// A properties device of a test chain.
struct PropertiesDevice {
    // The values of its "blendmode" parameter, if it has one.
    std::optional<std::vector<DeviceParamValue>> blendmode;
    // An inactive device is passed over when the chain is read.
    bool active = true;
};

// A device whose blendmode parameter holds the text as a single symbol.
PropertiesDevice named(const char* text, bool active = true) {
    return {std::vector<DeviceParamValue>{Symbol(text)}, active};
}

struct ChainCase {
    const char* description;
    std::vector<PropertiesDevice> devices;
    // Empty when the chain should give the default.
    std::optional<BlendMode> expected;
};

std::ostream& operator<<(std::ostream& stream, const ChainCase& c) {
    return stream << c.description;
}

class TrackBlendMode : public ::testing::TestWithParam<ChainCase> {};

// The default stands out: it is no mode at all.
constexpr BlendMode defaultMode = BlendMode(60);

TEST_P(TrackBlendMode, ReadsTheFirstActivePropertiesDevice) {
    const ChainCase& c = GetParam();
    foundation::live::LiveState state;
    auto chain = state.getOrCreateChain(1);
    std::vector<uint64_t> ids;
    for (const PropertiesDevice& properties : c.devices) {
        // Ids 100, 101 and so on follow the table's order.
        const uint64_t id = 100 + ids.size();
        auto device = state.getOrCreateDevice(id);
        device->setRole(foundation::live::RoleProperties);
        device->setActive(properties.active);
        // Every device also gets a stretchmode parameter, so the read must pick blendmode by name.
        device->getOrCreateParam(Symbol("stretchmode"))->setValues({int32_t(2)}, {});
        if (properties.blendmode)
            device->getOrCreateParam(Symbol("blendmode"))->setValues(*properties.blendmode, {});
        ids.push_back(id);
    }
    chain->setDevices(state, ids);
    // Since 60 is no mode, a case that falls back cannot pass by matching a real mode.
    EXPECT_EQ(getTrackBlendMode(chain.get(), defaultMode), c.expected.value_or(defaultMode));
}

using Values = std::vector<DeviceParamValue>;

// The older lower-case texts alpha, additive and mask are accepted but have no _Oklab twins. Any
// other text must match exactly. Numbers and empty parameters are ignored, only the first value
// counts, and only the first active properties device is read.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackBlendMode,
    ::testing::Values(
        ChainCase{"an Oklab twin by its text", {named("Hard Mix_Oklab")}, BlendMode::HardMixOklab},
        ChainCase{"the older lower-case alpha", {named("alpha")}, BlendMode::Alpha},
        ChainCase{"the older lower-case additive", {named("additive")}, BlendMode::Additive},
        ChainCase{"the older lower-case mask", {named("mask")}, BlendMode::Mask},
        ChainCase{"a text naming no mode", {named("Normal")}, std::nullopt},
        ChainCase{"the older texts have no twins", {named("additive_Oklab")}, std::nullopt},
        ChainCase{"texts compare exactly", {named("screen")}, std::nullopt},
        ChainCase{"a number", {{Values{int32_t(40)}}}, std::nullopt},
        ChainCase{"a parameter without values", {{Values{}}}, std::nullopt},
        ChainCase{
            "only the first value counts", {{Values{Symbol("Normal"), Symbol("Screen")}}}, std::nullopt},
        ChainCase{"no blendmode parameter", {{std::nullopt}}, std::nullopt},
        ChainCase{"no properties device", {}, std::nullopt},
        ChainCase{"an inactive properties device", {named("Screen", false)}, std::nullopt},
        ChainCase{"the first active device is read",
                  {named("Screen", false), named("Multiply"), named("Darken")},
                  BlendMode::Multiply}));

// A null chain gives whatever default is passed.
TEST(TrackBlendModeWithoutChain, GivesTheDefault) {
    EXPECT_EQ(getTrackBlendMode(nullptr, BlendMode::Screen), BlendMode::Screen);
}

} // namespace
} // namespace quenlark::lumatrope
