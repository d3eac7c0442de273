// The example scenes beside engine_snapshot render as each one's "expect" says, and
// descriptions that are not scenes are refused with a reason.
#include "tests/engine/support/Scene.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace engine_testing;
using quenlark::lumatrope::testing::GlTest;
using quenlark::lumatrope::testing::nearColor;
using quenlark::lumatrope::testing::pixelAt;
using quenlark::lumatrope::testing::Rgba8;

using SceneExamples = GlTest;

TEST_F(SceneExamples, RenderAsTheyExpect) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LUMATROPE_ENGINE_SCENES)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        const auto description = nlohmann::json::parse(file);
        auto scene = loadScene(description);
        const auto engine = makeTestEngine();
        renderFrames(*engine, scene, scene.frames);
        const auto picture = masterPicture(*engine, scene);
        ASSERT_TRUE(picture);
        const auto expected = description.at("expect").at("middle").get<std::vector<int>>();
        EXPECT_TRUE(nearColor(pixelAt(picture, scene.size.x / 2, scene.size.y / 2),
                              Rgba8(expected[0], expected[1], expected[2], expected[3]), 2));
        ++count;
    }
    EXPECT_GE(count, 3);
}

TEST(SceneDescriptions, ThatAreNotScenesAreRefusedWithAReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[]", "a scene is a JSON object"},
        {R"({"size": [10, 10]})", "the size must be between 20 and 8192 pixels on each side"},
        {R"({"frames": 0})", "a scene renders at least one frame"},
        {R"({"tracks": [{"type": "video"}]})", "unknown track type \"video\""},
        {R"({"tracks": [{"id": 0}]})", "id 0 names nothing"},
        {R"({"tracks": [{"devices": [{"params": {"x": {}}}]}]})",
         "a parameter value must be a number, a string or a list of them"},
        {R"({"tracks": [{"volume": "loud"}]})", "malformed scene"},
        {R"({"tracks": [{"monitoring": "sometimes"}]})", "unknown monitoring \"sometimes\""},
        {R"({"tracks": [{"clips": ["a.mp4"], "playing": 1}]})", "\"playing\" names no clip slot"},
    };
    for (const auto& each : cases) {
        try {
            loadScene(nlohmann::json::parse(each.text));
            ADD_FAILURE() << each.text << " was taken";
        } catch (const SceneError& error) {
            EXPECT_NE(std::string(error.what()).find(each.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(loadSceneFile("no such file.json"), SceneError);
}

} // namespace
