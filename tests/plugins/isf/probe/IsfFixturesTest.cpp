// Our fixture per ISF feature, loaded through the probe as the effect loads it: each gives its
// load line or its exact error, and the loaded ones render.
#include "foundation/files/Watchdog.h"
#include "tests/plugins/isf/probe/IsfProbe.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

const std::filesystem::path fixtures =
    std::filesystem::path(LUMATROPE_SOURCE_DIR) / "tests/plugins/isf/fixtures";

std::string loaded(const std::string& kind, const std::string& name, int inputs, int passes,
                   int version = 2) {
    return "Loaded ISF " + kind + " " + name + ": " + std::to_string(inputs) + " inputs, " +
           std::to_string(passes) + " passes, ISF version " + std::to_string(version);
}

std::string failed(const std::string& name, const std::string& cause) {
    return "Failed to create shader '" + name + "'\n" + cause;
}

struct Fixture {
    std::string file;
    // The load line, or the error text (its start where the GLSL compiler words the rest).
    std::string outcome;
    bool loads = true;
};

const std::vector<Fixture>& table() {
    static const std::vector<Fixture> fixtureTable{
        {"built_in_uniforms", loaded("generator", "built_in_uniforms", 0, 1)},
        {"empty_passes", loaded("filter", "empty_passes", 1, 0)},
        {"event_flash", loaded("filter", "event_flash", 2, 1)},
        {"float_counter", loaded("generator", "float_counter", 0, 2)},
        {"generator_inputs", loaded("generator", "generator_inputs", 5, 1)},
        {"image_macros", loaded("filter", "image_macros", 1, 1)},
        {"imported_images", loaded("generator", "imported_images", 0, 1)},
        {"lowercase_passes", loaded("filter", "lowercase_passes", 1, 1)},
        {"pass_size_not_a_number", loaded("generator", "pass_size_not_a_number", 0, 2)},
        {"passes_half_size", loaded("filter", "passes_half_size", 1, 2)},
        {"persistent_trails", loaded("filter", "persistent_trails", 2, 2)},
        {"refused_outside_import", loaded("generator", "refused_outside_import", 0, 1)},
        {"transition_crossfade", loaded("transition", "transition_crossfade", 3, 1)},
        {"v1_filter_mirror", loaded("filter", "v1_filter_mirror", 1, 1, 1)},
        {"v1_persistent_buffers", loaded("filter", "v1_persistent_buffers", 1, 2, 1)},
        {"v2_filter_invert", loaded("filter", "v2_filter_invert", 2, 1)},
        {"refused_audio_input",
         failed("refused_audio_input",
                "Error parsing metadata: Lumatrope does not support ISF input type 'audio'"),
         false},
        {"refused_input_in_pass_size",
         failed("refused_input_in_pass_size", "Error parsing metadata: Lumatrope doesn't support passes with "
                                              "formulas containing any parameters "
                                              "other than $WIDTH and $HEIGHT: '$blurAmount' isn't allowed."),
         false},
        {"refused_null_credit",
         failed("refused_null_credit",
                "Error parsing metadata: [json.exception.type_error.302] type must be string, but is null"),
         false},
        {"refused_imported_array", failed("refused_imported_array", "Vertex shader:\n"), false},
        {"refused_switch_case", failed("refused_switch_case", "Fragment shader:\n"), false},
        {"refused_version_line", failed("refused_version_line", "Fragment shader:\n"), false},
    };
    return fixtureTable;
}

class IsfFixturesTest : public quenlark::lumatrope::testing::GlTest {
  protected:
    void TearDown() override { quenlark::foundation::Watchdog::shutdown(); }
    quenlark::foundation::testing::MessageLoop loop;
};

TEST_F(IsfFixturesTest, EveryFixtureLoadsOrFailsWithItsText) {
    std::set<std::string> covered;
    for (const auto& fixture : table()) {
        covered.insert(fixture.file);
        const auto path = (fixtures / (fixture.file + ".fs")).string();
        const auto result = isf_probe::probeFile(path, {48, 27}, fixture.loads, loop);
        EXPECT_EQ(result.loaded, fixture.loads) << fixture.file;
        if (fixture.loads) {
            EXPECT_EQ(result.loadLines, std::vector<std::string>{fixture.outcome}) << fixture.file;
            EXPECT_TRUE(result.errors.empty()) << fixture.file << ": " << result.errors.front();
            ASSERT_TRUE(result.picture) << fixture.file;
            EXPECT_EQ(result.picture->getWidth(), 48);
            continue;
        }
        ASSERT_EQ(result.errors.size(), 1u) << fixture.file;
        if (fixture.outcome.ends_with("\n"))
            EXPECT_EQ(result.errors[0].rfind(fixture.outcome, 0), 0u) << result.errors[0];
        else
            EXPECT_EQ(result.errors[0], fixture.outcome);
    }
    for (const auto& entry : std::filesystem::directory_iterator(fixtures))
        if (entry.path().extension() == ".fs")
            EXPECT_TRUE(covered.contains(entry.path().stem().string()))
                << entry.path() << " is in no table row";
}

TEST_F(IsfFixturesTest, TheOutsideImportIsRefusedByName) {
    const auto result =
        isf_probe::probeFile((fixtures / "refused_outside_import.fs").string(), {48, 27}, false, loop);
    EXPECT_EQ(result.console,
              std::vector<std::string>{"Refused ISF import image outside the shader's folder: " +
                                       fixtures.string() + "/../outside.png"});
}

TEST(IsfProbeOptions, ReadsFilesAFolderAndASize) {
    isf_probe::ProbeOptions options;
    EXPECT_EQ(isf_probe::parseOptions({"a.fs", "--render", "out", "b.fs", "--size", "64x36"}, options), "");
    EXPECT_EQ(options.files, (std::vector<std::string>{"a.fs", "b.fs"}));
    EXPECT_EQ(options.renderFolder, "out");
    EXPECT_EQ(options.size, juce::Point<int>(64, 36));
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"a.fs", "--size", "64"},
                                               {"a.fs", "--size", "0x10"},
                                               {"a.fs", "--render"},
                                               {"a.fs", "--bogus"}}) {
        isf_probe::ProbeOptions rejected;
        EXPECT_NE(isf_probe::parseOptions(bad, rejected), "") << bad.size();
    }
}

} // namespace
