/*
 * Tests FileSearchPath::locate, which takes a path that no longer exists and looks for a file of
 * the same last name under the folder in `value`. The fixture builds a tree with the same name in
 * two folders, a deeply nested file, and names with spaces and commas. It also adds a symlink back
 * to the root, a symlink to another folder and an unreadable folder. The clock is fixed at `now`,
 * so the tests can time how long a miss is remembered.
 */
#include "foundation/files/FileSearchPath.h"

#include "foundation/util/TimeSource.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quenlark::foundation {
namespace {

class FileSearchPathTest : public ::testing::Test {
  protected:
    FileSearchPathTest() {
        for (const char* file : {"a/clip.mov", "b/clip.mov", "sub/deep/moved.mov", "sub/take 2.mov",
                                 "sub/intro, take 2.mov", "star/first.mov"})
            create(search / file);
        // The loop symlink points back to the root, so the search must end despite the cycle. The
        // second link makes the same clip.mov reachable as "0-linked-folder/clip.mov".
        std::filesystem::create_directory_symlink(search.path(), search / "loop");
        std::filesystem::create_directory_symlink(search / "a", search / "0-linked-folder");
        std::filesystem::create_directories(search / "locked");
        // An unreadable folder that the search must get past.
        std::filesystem::permissions(search / "locked", std::filesystem::perms::none);
        searchPath.value = search.path().string();
    }
    ~FileSearchPathTest() override {
        // Lets the folder be removed by a user other than root.
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::permissions(search / "locked", std::filesystem::perms::owner_all, ignored);
    }

    static void create(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "movie";
    }

    testing::TemporaryFolder search;
    testing::TemporaryFolder elsewhere;
    FileSearchPath searchPath;
    double now = 100.0;
    ScopedTimeSource clock{[this] { return now; }};
};

TEST_F(FileSearchPathTest, LocatesMovedFilesByTheirLiteralName) {
    create(elsewhere / "here.mov");
    const auto existing = (elsewhere / "here.mov").string();
    struct Case {
        std::string given;
        std::optional<std::filesystem::path> expected;
    };
    // An existing path comes back as it is. A Windows path is reduced to its last name. Names
    // match regardless of case, and "a/clip.mov" is the copy chosen. Commas and the characters *
    // and ? are taken literally, so none of those patterns matches anything. A trailing slash or a
    // folder's name finds nothing.
    const std::vector<Case> cases = {
        {existing, existing},
        {"/Volumes/Media/moved.mov", search / "sub/deep/moved.mov"},
        {R"(C:\Users\x\moved.mov)", search / "sub/deep/moved.mov"},
        {"/Volumes/Media/CLIP.MOV", search / "a/clip.mov"},
        {"/old/intro, take 2.mov", search / "sub/intro, take 2.mov"},
        {"/old/outro, take 2.mov", std::nullopt},
        {"/old/*.mov", std::nullopt},
        {"/old/first.mo?", std::nullopt},
        {"/old/missing.mov", std::nullopt},
        {"/old/folder/", std::nullopt},
        {"/old/sub", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto found = searchPath.locate(testCase.given);
        if (testCase.expected)
            EXPECT_EQ(found, testCase.expected->string()) << testCase.given;
        else
            EXPECT_EQ(found, std::nullopt) << testCase.given;
    }
}

TEST_F(FileSearchPathTest, FindsNothingWithoutAFolder) {
    // An empty folder setting and a folder that does not exist both give no match.
    searchPath.value = "";
    EXPECT_EQ(searchPath.locate("/Volumes/Media/moved.mov"), std::nullopt);
    searchPath.value = (search / "not there").string();
    EXPECT_EQ(searchPath.locate("/Volumes/Media/moved.mov"), std::nullopt);
}

TEST_F(FileSearchPathTest, RemembersAMissForTwoSecondsOrUntilTheFolderChanges) {
    EXPECT_EQ(searchPath.locate("/old/late.mov"), std::nullopt);
    create(search / "late.mov");
    // At 1.9 s the earlier miss is still remembered, even though the file now exists. At exactly
    // 2.0 s the folder is searched again.
    now += 1.9;
    EXPECT_EQ(searchPath.locate("/old/late.mov"), std::nullopt) << "the miss is remembered";
    now += 0.1;
    EXPECT_EQ(searchPath.locate("/old/late.mov"), (search / "late.mov").string());

    EXPECT_EQ(searchPath.locate("/old/later.mov"), std::nullopt);
    create(elsewhere / "later.mov");
    // Changing `value` drops the remembered miss at once, with no wait.
    searchPath.value = elsewhere.path().string();
    EXPECT_EQ(searchPath.locate("/old/later.mov"), (elsewhere / "later.mov").string());
}

TEST(FileSearchPath, OneInstanceIsRegisteredWhileItLives) {
    // get() returns the instance that is alive and nullptr when there is none.
    EXPECT_EQ(FileSearchPath::get(), nullptr);
    {
        FileSearchPath searchPath;
        EXPECT_EQ(FileSearchPath::get(), &searchPath);
    }
    EXPECT_EQ(FileSearchPath::get(), nullptr);
}

TEST(FileSearchPath, ConvertsToWindowsPaths) {
    // A rooted path gets "C:" in front, an existing drive letter is kept, a relative path stays
    // relative, and every slash becomes a backslash.
    EXPECT_EQ(FileSearchPath::toWindowsPath("/Volumes/Media/clip.mov"), R"(C:\Volumes\Media\clip.mov)");
    EXPECT_EQ(FileSearchPath::toWindowsPath("D:/clips/clip.mov"), R"(D:\clips\clip.mov)");
    EXPECT_EQ(FileSearchPath::toWindowsPath("clips/clip.mov"), R"(clips\clip.mov)");
}

} // namespace
} // namespace quenlark::foundation
