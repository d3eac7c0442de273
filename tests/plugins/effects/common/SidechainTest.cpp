/*
 * Tests the sidechain helpers. sidechainKeyFromParam turns a parameter's values into a track
 * output key. getSidechainTexture looks up a named sidechain frame buffer and falls back to the
 * source when it has none.
 */
#include "plugins/effects/common/Sidechain.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"

#include <gtest/gtest.h>

namespace {

using quenlark::foundation::Symbol;
using quenlark::foundation::TrackOutputKey;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::TransportState;

TEST(SidechainKeyFromParam, NamesATrackTapOnlyForAPositiveTrackId) {
    struct Case {
        std::vector<DeviceParamValue> values;
        TrackOutputKey key;
    };
    // The default key results when there are no values or the track id is 0 or negative. A float
    // id such as 5.9 becomes track 5. A lone id takes the "Post FX" tap passed in as the default,
    // and a second symbol value replaces that tap.
    const Case cases[] = {
        {{}, {}},
        {{0}, {}},
        {{-3, "Pre FX"_sym}, {}},
        {{5}, {5, "Post FX"_sym}},
        {{5.9f}, {5, "Post FX"_sym}},
        {{7, "Pre FX"_sym}, {7, "Pre FX"_sym}},
    };
    for (const auto& c : cases) {
        // A new parameter for each case, so that values from an earlier case cannot remain in it.
        DeviceParam parameter("sidechains"_sym);
        parameter.setValues(c.values, TransportState());
        EXPECT_EQ(sidechainKeyFromParam(parameter, postFxTap()), c.key) << c.values.size();
    }
}

TEST(GetSidechainTexture, FallsBackWhenTheInputHasNoImage) {
    effects_testing::RecordingRenderer renderer;
    const auto source = effects_testing::makeRecordedFbo(renderer, {4, 4});
    const auto tap = effects_testing::makeRecordedFbo(renderer, {4, 4});
    const SidechainTextures sidechains{{"map"_sym, tap}, {"empty"_sym, nullptr}};
    EXPECT_EQ(getSidechainTexture(sidechains, "map"_sym, source), tap);
    // A null entry is treated like a missing name: both give back the source.
    EXPECT_EQ(getSidechainTexture(sidechains, "empty"_sym, source), source);
    EXPECT_EQ(getSidechainTexture(sidechains, "absent"_sym, source), source);
}

} // namespace
