/*
 * Tests IsfResourceCache: it gives one shared resource per base path text, refuses a missing
 * fragment file, looks up files under the search folders, uses a vertex file next to the fragment
 * file, and reloads when watched files change. Reloads are driven by waiting for a Watchdog poll
 * and then delivering the queued work through the MessageLoop. Each test gets a headless renderer
 * and a temporary folder whose base path ends in "Glow", and the Watchdog is shut down when the
 * fixture ends. writeNewerFile gives each write a newer modification time, so the watcher sees it
 * as a change.
 */
#include "plugins/isf/resource/IsfResource.h"

#include "foundation/files/FileSearchPath.h"
#include "foundation/files/Watchdog.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/NewerFile.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

using quenlark::foundation::FileSearchPath;
using quenlark::foundation::Watchdog;
using quenlark::foundation::testing::writeNewerFile;

namespace {

// Declares one float input, "amount", and compiles.
const char* const goodShader = "/*{\"INPUTS\": [{\"NAME\": \"amount\", \"TYPE\": \"float\"}]}*/\n"
                               "void main() { gl_FragColor = vec4(amount); }\n";
// Its JSON array never closes, so metadata parsing fails.
const char* const brokenShader = "/*{\"INPUTS\": [}*/\nvoid main() {}\n";

class IsfResourceTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(quenlark::lumatrope::testing::makeHeadlessRendererCurrent()); }
    // The Watchdog is shut down after every test, so no watch outlives the temporary folder.
    ~IsfResourceTest() override { Watchdog::shutdown(); }

    // The watcher takes the files' first write times on its first poll.
    static std::shared_ptr<IsfResource> watched(const std::string& basePath) {
        auto resource = IsfResourceCache::getOrCreate(basePath);
        // Changes are only detected after this poll has recorded the first write times.
        Watchdog::waitForNextPoll();
        return resource;
    }

    // An ASSERT inside this helper returns only from the helper; the test goes on and fails on its
    // later checks.
    void pollAndDeliver() {
        Watchdog::waitForNextPoll();
        ASSERT_TRUE(loop.runPending());
    }

    quenlark::foundation::testing::MessageLoop loop;
    quenlark::foundation::testing::TemporaryFolder folder;
    // base is initialised after folder because it is declared later, which it needs for folder's
    // path.
    std::string base = (folder / "Glow").string();
};

} // namespace

// The cache is keyed on the text: "folder/./Glow" names the same file but still gives a separate
// resource. A fresh load is version 1, and vertexPath stays empty when there is no .vs file.
TEST_F(IsfResourceTest, OneResourcePerBasePathText) {
    writeNewerFile(base + ".fs", goodShader);
    const auto first = IsfResourceCache::getOrCreate(base);
    const auto second = IsfResourceCache::getOrCreate(base);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->version, 1);
    ASSERT_TRUE(first->shader);
    EXPECT_FALSE(first->error.has_value());
    EXPECT_EQ(first->vertexPath, "");

    const auto otherText = IsfResourceCache::getOrCreate((folder.path() / "." / "Glow").string());
    EXPECT_NE(otherText, first);
}

// The exception names base + ".fs", the path that was looked for.
TEST_F(IsfResourceTest, AMissingFragmentFileNamesTheBasePath) {
    try {
        IsfResourceCache::getOrCreate(base);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to create the ISF Resource\nFragment Shader Path: " + base + ".fs does not exist");
    }
    // Nothing was kept: the file appearing later makes a resource.
    writeNewerFile(base + ".fs", goodShader);
    EXPECT_TRUE(IsfResourceCache::getOrCreate(base)->shader);
}

// Each reload adds one to version whether it succeeds or fails (1, 2, 3). A failed load leaves the
// resource in place with no shader and the error set.
TEST_F(IsfResourceTest, ChangesReloadAndFailuresAreKept) {
    writeNewerFile(base + ".fs", "/*{\"INPUTS\": [{\"TYPE\": \"float\"}]}*/\nvoid main() {}\n");
    const auto resource = watched(base);
    EXPECT_EQ(resource->version, 1);
    EXPECT_FALSE(resource->shader);
    ASSERT_TRUE(resource->error.has_value());
    EXPECT_EQ(resource->error->flag, 1);
    EXPECT_EQ(resource->error->message,
              "Failed to create shader 'Glow'\nError parsing metadata: Input doesn't have a NAME");

    writeNewerFile(base + ".fs", goodShader);
    pollAndDeliver();
    EXPECT_EQ(resource->version, 2);
    EXPECT_TRUE(resource->shader);
    EXPECT_FALSE(resource->error.has_value());

    writeNewerFile(base + ".fs", brokenShader);
    pollAndDeliver();
    EXPECT_EQ(resource->version, 3);
    EXPECT_FALSE(resource->shader);
    EXPECT_EQ(
        resource->error->message.rfind("Failed to create shader 'Glow'\nError parsing metadata: [json.", 0),
        0u);
}

// A .vs file next to the .fs file is used, and changing only the .vs file also triggers a reload.
TEST_F(IsfResourceTest, AVertexFileIsUsedAndWatched) {
    writeNewerFile(
        base + ".fs",
        "/*{\"INPUTS\": []}*/\nvarying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, 0, 1); }\n");
    writeNewerFile(base + ".vs",
                   "varying vec2 uv;\nvoid main() { isf_vertShaderInit(); uv = isf_FragNormCoord; }\n");
    const auto resource = watched(base);
    EXPECT_EQ(resource->vertexPath, base + ".vs");
    ASSERT_TRUE(resource->shader) << resource->error->message;

    writeNewerFile(base + ".vs", "void main() { no_such_function(); }\n");
    pollAndDeliver();
    EXPECT_EQ(resource->version, 2);
    ASSERT_TRUE(resource->error.has_value());
    EXPECT_EQ(resource->error->message.rfind("Failed to create shader 'Glow'\nVertex shader:\n", 0), 0u)
        << resource->error->message;
}

// The search folder is set to the temporary folder, so "/elsewhere/Found" resolves by name to
// Found.fs two folders below it.
TEST_F(IsfResourceTest, FindsTheFragmentFileBelowTheSearchFolder) {
    FileSearchPath searchPath;
    searchPath.value = folder.path().string();
    std::filesystem::create_directories(folder / "deep" / "er");
    writeNewerFile(folder / "deep" / "er" / "Found.fs", goodShader);
    const auto resource = IsfResourceCache::getOrCreate("/elsewhere/Found");
    EXPECT_EQ(resource->fragmentPath, (folder / "deep" / "er" / "Found.fs").string());
    EXPECT_TRUE(resource->shader);
}

// Two texts that lead to one file make two resources watching it: letting one go leaves the
// other reloading.
TEST_F(IsfResourceTest, DestroyingOneResourceKeepsTheOtherOnTheSameFileReloading) {
    // Both texts resolve through the search folder to base + ".fs". After the first resource is
    // released, the second still goes from version 1 to 2 on the broken write.
    FileSearchPath searchPath;
    searchPath.value = folder.path().string();
    writeNewerFile(base + ".fs", goodShader);
    auto gone = watched("/elsewhere/one/Glow");
    const auto kept = watched("/elsewhere/two/Glow");
    ASSERT_NE(gone, kept);
    ASSERT_EQ(gone->fragmentPath, kept->fragmentPath);

    gone.reset();
    writeNewerFile(base + ".fs", brokenShader);
    pollAndDeliver();
    EXPECT_EQ(kept->version, 2);
    EXPECT_FALSE(kept->shader);
}
