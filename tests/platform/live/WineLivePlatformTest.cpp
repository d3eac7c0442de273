/*
 * Each test checks one part of the Wine platform against files it writes itself. Process entries
 * go as files under a temporary folder, and the platform is pointed at that proc folder and a home
 * folder beside it. The cases cover which process is picked from its command line, and how the
 * prefix comes from WINEPREFIX or falls back to .wine in the home folder. They also cover how
 * Windows paths map through the prefix's dosdevices links, and how the product version is read
 * from a program file built byte by byte. Broken resources and files are expected to give no
 * value.
 */
#include "platform/live/WineLivePlatform.h"
#include "platform/live/ProgramVersionResource.h"
#include "platform/live/WinePaths.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/platform/live/ProgramFileBuilder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quenlark::platform::live {
namespace {

using testing::Bytes;

// The Windows program path the fake processes run, used as the first command-line argument and in
// the prefix and version tests.
const std::string liveProgram = "C:\\ProgramData\\Ableton\\Live 11 Suite\\Program\\Ableton Live 11 Suite.exe";

// Creates missing parent folders first, so a process folder is made by its first file; binary mode
// keeps embedded NUL separators exactly as written.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A made-up /proc with a few processes, and a home folder.
class FakeProcFolder : public ::testing::Test {
  protected:
    // cmdline and environ take NUL-separated strings, which callers build with explicit lengths so
    // the NULs survive; comm gets a trailing newline, as the kernel writes it.
    void addProcess(int id, const std::string& commandLine, const std::string& shortName,
                    const std::string& environment = "") {
        const auto process = folder / "proc" / std::to_string(id);
        writeText(process / "cmdline", commandLine);
        writeText(process / "comm", shortName + "\n");
        writeText(process / "environ", environment);
    }

    // Built from the proc and home folders under the temporary folder, after the test has added
    // its processes.
    WineLivePlatform platform() const { return WineLivePlatform(folder / "proc", folder / "home"); }

    foundation::testing::TemporaryFolder folder;
};

// Processes are added out of id order, and proc/self also names the program. The expected pick is
// 120, whose first argument is liveProgram; grep only mentions the name in an argument, and 1000
// runs a different program.
TEST_F(FakeProcFolder, FindsTheFirstListedProcessWhoseProgramIsLive) {
    // The explicit length keeps the embedded NULs: "/sbin/init" is 10 bytes, then NUL, "splash" 6
    // and NUL, which makes 18. A plain literal would stop at the first NUL.
    addProcess(1, std::string("/sbin/init\0splash\0", 18), "init");
    addProcess(7, "", "kworker/0:1");
    addProcess(99, std::string("grep\0Ableton Live\0", 18), "grep");
    addProcess(1000, "C:\\Other\\Ableton Live 10 Standard.exe", "Ableton Live 10");
    // The arguments after the program path must not appear in the expected executablePath.
    addProcess(120, liveProgram + std::string("\0--no-splash\0", 13), "Ableton Live 11");
    writeText(folder / "proc" / "self" / "cmdline", liveProgram);

    const auto live = platform().findLive();

    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(live->processId, 120);
    EXPECT_EQ(live->executablePath, liveProgram);
}

// A comm that looks right but an empty cmdline gives nothing, and a proc folder that does not
// exist gives an empty result rather than an error.
TEST_F(FakeProcFolder, FindsNothingWithoutLiveOrWithoutAProcFolder) {
    addProcess(1, std::string("/sbin/init\0", 11), "init");
    addProcess(2, "", "Ableton Live 11"); // no command line: no program path to use
    EXPECT_FALSE(platform().findLive().has_value());
    EXPECT_FALSE(WineLivePlatform(folder / "missing", folder / "home").findLive().has_value());
}

// Three processes run the same program with different environments: a WINEPREFIX value is used,
// while a missing or empty WINEPREFIX falls back to home/.wine.
TEST_F(FakeProcFolder, TakesThePrefixFromTheEnvironmentOrTheHomeFolder) {
    // The length is 29: "USER=me" is 7 bytes plus NUL, and "WINEPREFIX=/srv/live" is 20 bytes plus
    // NUL.
    addProcess(10, liveProgram, "Ableton Live 11", std::string("USER=me\0WINEPREFIX=/srv/live\0", 29));
    addProcess(11, liveProgram, "Ableton Live 11", std::string("USER=me\0", 8));
    addProcess(12, liveProgram, "Ableton Live 11", std::string("WINEPREFIX=\0", 12));
    const auto wine = platform();
    EXPECT_EQ(wine.getPrefix(10), "/srv/live");
    EXPECT_EQ(wine.getPrefix(11), folder / "home" / ".wine");
    EXPECT_EQ(wine.getPrefix(12), folder / "home" / ".wine");
    // The expected user folder is "me", the USER value in process 11's environment, under the
    // fallback prefix's drive_c.
    EXPECT_EQ(wine.getRoamingDirectory({11, liveProgram}),
              folder / "home" / ".wine" / "drive_c" / "users" / "me" / "AppData" / "Roaming");
    // The drive letter is lower-cased into a dosdevices entry, and the path is not resolved
    // through the link.
    EXPECT_EQ(wine.toLocalPath({10, liveProgram}, "C:\\Users"), "/srv/live/dosdevices/c:/Users");
}

// Drive letters of either case become lower-case dosdevices entries, dot segments are folded and
// trailing separators dropped. For example, a\.\b\..\..\..\c reduces to c, the extra ".." stopping
// at the drive. Unix paths pass through, and relative, UNC, drive-relative and empty paths map to
// an empty path.
TEST(WinePaths, MapsWindowsPathsThroughTheDriveLinks) {
    const std::filesystem::path prefix = "/home/me/.wine";
    const std::vector<std::pair<std::string, std::filesystem::path>> cases = {
        {"C:\\Users\\me\\Documents\\Ableton\\User Library",
         "/home/me/.wine/dosdevices/c:/Users/me/Documents/Ableton/User Library"},
        {"d:/Music/Live", "/home/me/.wine/dosdevices/d:/Music/Live"},
        {"C:", "/home/me/.wine/dosdevices/c:"},
        {"C:\\a\\.\\b\\..\\..\\..\\c\\", "/home/me/.wine/dosdevices/c:/c"},
        {"Z:\\home\\me\\Library", "/home/me/.wine/dosdevices/z:/home/me/Library"},
        {"/home/me/Music", "/home/me/Music"},
        {"Users\\me", ""},
        {"\\\\server\\share\\Library", ""},
        {"C:relative", ""},
        {"", ""},
    };
    for (const auto& [windowsPath, expected] : cases)
        EXPECT_EQ(mapWindowsPath(prefix, windowsPath), expected) << windowsPath;
}

// With only Application Data present, that folder is returned; once AppData/Roaming also exists,
// it is preferred.
TEST(WinePaths, KeepsTheRoamingFolderOfOlderPrefixes) {
    foundation::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "drive_c/users/me/Application Data");
    EXPECT_EQ(getRoamingDirectory(folder.path(), "me"), folder / "drive_c/users/me/Application Data");
    std::filesystem::create_directories(folder / "drive_c/users/me/AppData/Roaming");
    EXPECT_EQ(getRoamingDirectory(folder.path(), "me"), folder / "drive_c/users/me/AppData/Roaming");
}

// The first table has the other language and its own ProductVersion, while the translations list
// 0x0409 first. A correct read must therefore come from the 040904B0 table.
testing::VersionResourceContent liveVersionResource() {
    return {{{"040704B0", {{"ProductVersion", "wrong table"}}},
             {"040904B0", {{"FileVersion", "11.3.4.0"}, {"ProductVersion", "11.3.4"}}}},
            {{0x0409, 0x04b0}, {0x0407, 0x04b0}}};
}

// Expects the ProductVersion of the first listed translation's table, not its FileVersion and not
// the other table's value.
TEST(ProgramVersionResource, ReadsTheProductVersionOfTheFirstTranslation) {
    foundation::testing::TemporaryFolder folder;
    testing::writeBytes(folder / "live.exe",
                        testing::buildProgramFile(testing::buildVersionResource(liveVersionResource())));
    EXPECT_EQ(readProductVersion(folder / "live.exe"), "11.3.4");
}

// Each case breaks one step on the way to the value and expects an empty optional, never a wrong
// string.
TEST(ProgramVersionResource, GivesNothingForMissingOrMalformedVersions) {
    foundation::testing::TemporaryFolder folder;
    auto noTranslation = liveVersionResource();
    noTranslation.translations.clear();
    auto otherLanguage = liveVersionResource();
    otherLanguage.translations = {{0x040c, 0x04b0}};
    auto noProductVersion = liveVersionResource();
    // stringTables[1] is the 040904B0 table; dropping its last pair removes ProductVersion and
    // leaves FileVersion.
    noProductVersion.stringTables[1].second.pop_back();
    const auto valid = testing::buildProgramFile(testing::buildVersionResource(liveVersionResource()));
    auto lengthPastTheEnd = testing::buildVersionResource(liveVersionResource());
    // Overwriting the resource's first two bytes with 0xFF gives its outer block a length larger
    // than the resource holds.
    lengthPastTheEnd[0] = 0xff;
    lengthPastTheEnd[1] = 0xff;

    // The cut-short case keeps only the first 0x240 bytes of a valid file, and the six script
    // bytes are too few to be a program.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"no translation", testing::buildProgramFile(testing::buildVersionResource(noTranslation))},
        {"no table for the translation",
         testing::buildProgramFile(testing::buildVersionResource(otherLanguage))},
        {"no ProductVersion", testing::buildProgramFile(testing::buildVersionResource(noProductVersion))},
        {"block longer than the resource", testing::buildProgramFile(lengthPastTheEnd)},
        {"cut short", Bytes(valid.begin(), valid.begin() + 0x240)},
        {"not a program", Bytes{'#', '!', '/', 'b', 'i', 'n'}},
        {"empty", Bytes{}},
    };
    // Every case writes to the same file name, each write replacing the last, and the case name
    // goes into the failure message.
    for (const auto& [name, bytes] : cases) {
        testing::writeBytes(folder / "program.exe", bytes);
        EXPECT_FALSE(readProductVersion(folder / "program.exe").has_value()) << name;
    }
    // A file that does not exist also gives no value.
    EXPECT_FALSE(readProductVersion(folder / "missing.exe").has_value());
}

// dosdevices/c: is a relative link to ../drive_c, so the program written under drive_c is reached
// through the drive link. A path to a file that is not there gives no version.
TEST_F(FakeProcFolder, ReadsTheVersionOfLivesProgramInsideThePrefix) {
    const auto prefix = folder / "home" / ".wine";
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_symlink("../drive_c", prefix / "dosdevices" / "c:");
    testing::writeBytes(prefix /
                            "drive_c/ProgramData/Ableton/Live 11 Suite/Program/Ableton Live 11 Suite.exe",
                        testing::buildProgramFile(testing::buildVersionResource(liveVersionResource())));
    addProcess(300, liveProgram, "Ableton Live 11");

    const auto wine = platform();
    EXPECT_EQ(wine.readProductVersion({300, liveProgram}), "11.3.4");
    EXPECT_FALSE(wine.readProductVersion({300, "C:\\Program Files\\Missing.exe"}).has_value());
}

// Splits at the last backslash or slash, and returns a bare file name unchanged.
TEST(ProgramFileName, SplitsAtEitherSeparator) {
    EXPECT_EQ(getProgramFileName(liveProgram), "Ableton Live 11 Suite.exe");
    EXPECT_EQ(getProgramFileName("/opt/live/Ableton Live 12 Lite.exe"), "Ableton Live 12 Lite.exe");
    EXPECT_EQ(getProgramFileName("Ableton Live 11 Trial.exe"), "Ableton Live 11 Trial.exe");
}

} // namespace
} // namespace quenlark::platform::live
