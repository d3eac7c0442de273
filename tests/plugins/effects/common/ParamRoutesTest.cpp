/*
 * Checks how device parameters reach shader uniforms and callbacks. addParamWithUniform binds a
 * parameter to a uniform named after it, writes the current value at once and again on every
 * setValues, converting by the bound type, until its pass is destroyed. ParamListeners calls each
 * callback at once and on every message until removeAll or its own destruction. A
 * RecordingRenderer built before each pass supplies the uniform writes the tests read.
 */
#include "engine/plugins/VideoPluginShaderProcessor.h"
#include "plugins/effects/common/ParamListeners.h"
#include "tests/plugins/effects/support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using effects_testing::RecordingRenderer;
using effects_testing::RenderEvent;
using quenlark::foundation::live::DeviceParam;
using quenlark::foundation::live::DeviceParamValue;
using quenlark::foundation::live::TransportState;

std::shared_ptr<DeviceParam> param(const char* name, std::vector<DeviceParamValue> values) {
    auto parameter = std::make_shared<DeviceParam>(quenlark::foundation::Symbol(name));
    // With no values, setValues is never called, leaving the parameter without values.
    if (!values.empty())
        parameter->setValues(std::move(values), TransportState());
    return parameter;
}

// Counts writes to a uniform in any shader.
int writesOf(const RecordingRenderer& renderer, const std::string& uniform) {
    int count = 0;
    for (const auto& event : renderer.eventsOf(RenderEvent::Kind::Uniform))
        count += event.name == uniform ? 1 : 0;
    return count;
}

TEST(UniformBinding, NamesTheUniformAfterTheParameterAndWritesAtOnce) {
    RecordingRenderer renderer;
    VideoPluginShaderProcessor pass("pass2.vert", "GaussianBlurPass.frag");
    // "spread_input" becomes "uSpread_input" and "dryWet" becomes "uDryWet": a u prefix and a
    // capitalised first letter.
    pass.addParamWithUniform<float>(param("spread_input", {0.25f}));
    pass.addParamWithUniform<float>(param("dryWet", {}));
    EXPECT_EQ(renderer.lastUniformAs<float>("GaussianBlurPass.frag", "uSpread_input"), 0.25f);
    // A parameter without values writes 0 while it is bound.
    EXPECT_EQ(renderer.lastUniformAs<float>("GaussianBlurPass.frag", "uDryWet"), 0.0f);
}

TEST(UniformBinding, ConvertsByTheBoundType) {
    struct Case {
        std::vector<DeviceParamValue> values;
        bool asBool;
        glm::vec2 asVec2;
    };
    // As bool, 0.5 is true while 0.49, -1 and no value are false; as vec2 the first two values are
    // used, a missing one reading 0.
    const Case cases[] = {
        {{0.5f}, true, {0.5f, 0.0f}}, {{0.49f}, false, {0.49f, 0.0f}}, {{-1.0f}, false, {-1.0f, 0.0f}},
        {{}, false, {0.0f, 0.0f}},    {{1, 2.5f}, true, {1.0f, 2.5f}},
    };
    for (const auto& c : cases) {
        RecordingRenderer renderer;
        VideoPluginShaderProcessor pass("pass2.vert", "feedback.frag");
        const auto parameter = param("linkScale", c.values);
        pass.addParamWithUniform<bool>(parameter);
        // An explicit symbol overrides the derived uniform name.
        pass.addParamWithUniform<glm::vec2>("uScale"_sym, parameter);
        EXPECT_EQ(renderer.lastUniformAs<bool>("feedback.frag", "uLinkScale"), c.asBool) << c.values.size();
        EXPECT_EQ(renderer.lastUniformAs<glm::vec2>("feedback.frag", "uScale"), c.asVec2) << c.values.size();
    }
}

TEST(UniformBinding, RewritesOnEveryMessageAndStopsWithItsPass) {
    RecordingRenderer renderer;
    const auto wrap = param("wrap", {1});
    {
        VideoPluginShaderProcessor pass("pass2.vert", "feedback.frag");
        pass.addParamWithUniform<int>(wrap);
        wrap->setValues({1}, TransportState());
        wrap->setValues({2}, TransportState());
        // One write at binding and one per message, even when the value repeats: 1, 1, 2.
        EXPECT_EQ(writesOf(renderer, "uWrap"), 3);
        EXPECT_EQ(renderer.lastUniformAs<int>("feedback.frag", "uWrap"), 2);
    }
    wrap->setValues({3}, TransportState());
    // Once the pass is gone, a new value writes nothing.
    EXPECT_EQ(writesOf(renderer, "uWrap"), 3);
}

TEST(ParamListeners, CallAtOnceOnEveryMessageAndNotAfterRemoval) {
    const auto amount = param("amount", {0.5f});
    std::vector<float> seen;
    ParamListeners listeners;
    listeners.addListener(amount,
                          [&](DeviceParam* notifying) { seen.push_back(notifying->getFloat(0, -1.0f)); });
    amount->setValues({0.5f}, TransportState());
    amount->setValues({0.75f}, TransportState());
    // The first 0.5 comes from addListener itself, the next two from the messages.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.5f, 0.75f}));

    listeners.removeAll();
    amount->setValues({1.0f}, TransportState());
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(listeners.size(), 0u);
}

TEST(ParamListeners, KeepEveryListenerOfOneParameter) {
    const auto amount = param("amount", {});
    int calls = 0;
    {
        ParamListeners listeners;
        listeners.addListener(amount, [&](DeviceParam*) { ++calls; });
        listeners.addListener(amount, [&](DeviceParam*) { ++calls; });
        // Both callbacks on the same parameter are kept, and each runs once at once.
        EXPECT_EQ(calls, 2);
    }
    amount->setValues({1.0f}, TransportState());
    // Destroying the ParamListeners stops its callbacks.
    EXPECT_EQ(calls, 2);
}

} // namespace
