/*
 * Tests where resources are found. The usual place is a "Resources" folder beside the program
 * file. A program run from inside its build tree with no such folder uses the source tree's
 * resources folder instead. The tests also check which ResourceProvider is the registered
 * instance.
 */
#include "foundation/files/ResourceProvider.h"

#include "foundation/util/Program.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

TEST(ResourceProvider, TheFolderIsResourcesBesideTheProgramFile) {
    // The program's file name is replaced by "Resources" in the same folder.
    EXPECT_EQ(resourcesDirectoryBeside("/x/App"), std::filesystem::path("/x/Resources"));
    EXPECT_EQ(resourcesDirectoryBeside("/opt/lumatrope/bin/Lumatrope"),
              std::filesystem::path("/opt/lumatrope/bin/Resources"));
}

TEST(ResourceProvider, ABuildWithoutAFolderBesideItReadsTheSourceTree) {
    // The test program has no "Resources" beside it.
    ASSERT_FALSE(std::filesystem::exists(resourcesDirectoryBeside(getExecutablePath())));
    // LUMATROPE_SOURCE_DIR is given to the build as a compile definition.
    EXPECT_EQ(applicationResourcesDirectory(), std::filesystem::path(LUMATROPE_SOURCE_DIR) / "resources");
    EXPECT_EQ(ApplicationResourceProvider().getResourcesDirectory(), applicationResourcesDirectory());
}

TEST(ResourceProvider, OnlyAProgramInItsBuildTreeFallsBackToTheSourceTree) {
    const testing::TemporaryFolder folder;
    const auto buildTree = folder / "build";
    const auto sources = folder / "source" / "resources";
    std::filesystem::create_directories(buildTree / "app");
    std::filesystem::create_directories(buildTree / "release" / "Resources");
    std::filesystem::create_directories(folder / "relocated");
    struct Case {
        std::filesystem::path program;
        std::filesystem::path expected;
    };
    // The first two programs lie inside the build tree with no Resources beside them, so the
    // sources are used; ".." in a path does not hide that. "build-other" begins with the same text
    // as "build" but is not inside it. "release" has its own Resources, which wins.
    for (const auto& [program, expected] : {
             Case{buildTree / "app" / "Lumatrope", sources},
             Case{buildTree / "app" / ".." / "app" / "Lumatrope", sources},
             Case{folder / "relocated" / "Lumatrope", folder / "relocated" / "Resources"},
             Case{folder / "build-other" / "Lumatrope", folder / "build-other" / "Resources"},
             Case{buildTree / "release" / "Lumatrope", buildTree / "release" / "Resources"},
         })
        EXPECT_EQ(resourcesDirectoryFor(program, buildTree, sources), expected) << program;
    // With an empty build tree and empty sources, only the folder beside the program is used.
    EXPECT_EQ(resourcesDirectoryFor(folder / "relocated" / "Lumatrope", {}, {}),
              folder / "relocated" / "Resources");
}

TEST(ResourceProvider, TheLatestProviderIsTheInstanceUntilItGoes) {
    EXPECT_EQ(ResourceProvider::getInstance(), nullptr);
    EXPECT_EQ(getResourcesDirectory(), applicationResourcesDirectory());
    {
        FolderResourceProvider outer("/outer");
        EXPECT_EQ(ResourceProvider::getInstance(), &outer);
        {
            FolderResourceProvider inner("/inner");
            EXPECT_EQ(getResourcesDirectory(), std::filesystem::path("/inner"));
        }
        // When the inner provider goes, the instance becomes null rather than returning to the
        // outer one. getResourcesDirectory then falls back to the application folder.
        EXPECT_EQ(ResourceProvider::getInstance(), nullptr);
    }
    EXPECT_EQ(getResourcesDirectory(), applicationResourcesDirectory());
}

} // namespace
} // namespace quenlark::foundation
