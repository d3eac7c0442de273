/*
 * Checks Live's setup against a fake installation: whether the control surface is selected in
 * Live's preferences, whether the installed control surface and devices are recent enough, whether
 * the whole setup is still needed, and how installing copies the bundled content or fails. Each
 * case builds its own FakeLiveSetup and looks the running Live up again through
 * findRunningLiveApp, so the checks read that setup's files. The last test reads the shipped
 * resources folder instead.
 */
#include "foundation/livesetup/SetupChecks.h"
#include "foundation/files/ResourceProvider.h"
#include "foundation/livesetup/BundledContent.h"
#include "foundation/livesetup/ContentInstallation.h"
#include "foundation/livesetup/RunningLive.h"
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

using testing::FakeLiveSetup;
using testing::writeFile;

// Built with an explicit length of 18 because the text holds zero bytes, and a plain C string
// would stop at the first one: two zero bytes, then each letter followed by a zero.
const std::string selectedPattern = std::string("\0\0Q\0u\0e\0n\0l\0a\0r\0k\0", 18);

TEST(ControlSurfaceSelection, FindsTheNameAtAnyByteOffset) {
    // Only the full 18 bytes match, anywhere in the file. Dropping a leading zero, dropping the
    // last byte, leaving out the zeros between letters or changing the last letter each fails.
    const std::vector<std::tuple<const char*, std::optional<std::string>, bool>> cases = {
        {"at the start", selectedPattern, true},
        {"at an odd offset", "abc" + selectedPattern + "xyz", true},
        {"at the very end", std::string(1001, 'x') + selectedPattern, true},
        {"without the two zeros", std::string("xxQ\0u\0e\0n\0l\0a\0r\0k\0", 18), false},
        {"with one zero", std::string("x\0Q\0u\0e\0n\0l\0a\0r\0k\0", 18), false},
        {"17 bytes of the pattern", selectedPattern.substr(0, 17), false},
        {"in 8-bit text", std::string("\0\0Quenlark", 10), false},
        {"another control surface", std::string("\0\0Q\0u\0e\0n\0l\0a\0r\0c\0", 18), false},
        {"empty", std::string(), false},
        {"missing", std::nullopt, false},
    };
    for (const auto& [name, content, selected] : cases) {
        FakeLiveSetup setup;
        // The missing case writes no preferences file at all, and that counts as not selected
        // rather than as an error.
        if (content)
            writeFile(setup.preferencesFolder() / "Preferences.cfg", *content);
        EXPECT_EQ(isControlSurfaceSelected(*findRunningLiveApp()), selected) << name;
    }
}

TEST(ControlSurfaceVersion, InstalledVersionMustShareTheMajorAndBeNoOlder) {
    // 2.3.10 passing while 2.3.1 fails shows that the parts are compared as numbers, not as text.
    // The major must be 2, and an empty file fails like a missing one.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"2.3.2", true},  {"2.4.0", true},  {"2.3.10", true}, {"2.3.1", false},
        {"3.0.0", false}, {"1.9.9", false}, {"", false},      {std::nullopt, false},
    };
    for (const auto& [installed, upToDate] : cases) {
        FakeLiveSetup setup;
        if (installed)
            writeFile(setup.userLibrary() / "Remote Scripts/Quenlark/version", *installed);
        EXPECT_EQ(isControlSurfaceUpToDate(*findRunningLiveApp()), upToDate) << installed.value_or("missing");
    }
}

TEST(ControlSurfaceVersion, BundledCopyMustBeExactlyTheRequiredVersion) {
    FakeLiveSetup setup;
    EXPECT_TRUE(isResourceControlSurfaceCompatible());
    // The bundled file must read exactly 2.3.2. A trailing newline, a leading space, a newer patch
    // and a shorter version are all rejected.
    for (const std::string text : {"2.3.2\n", " 2.3.2", "2.3.3", "2.3"}) {
        writeFile(setup.resources() / "Control Surface/version", text);
        EXPECT_FALSE(isResourceControlSurfaceCompatible()) << text;
    }
    // This text is still rejected, so the install below must refuse before copying anything, as
    // the check on Remote Scripts afterwards confirms.
    writeFile(setup.resources() / "Control Surface/version", "2.3.2\n");
    try {
        installControlSurface(*findRunningLiveApp());
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The bundled Control Surface is not compatible with this application");
    }
    EXPECT_FALSE(std::filesystem::exists(setup.userLibrary() / "Remote Scripts"));
}

TEST(Devices, InstalledDevicesMustCarryTheBundledNumber) {
    // Unlike the control surface's bundled text, the devices' number is read as a whole number, so
    // 07 and a trailing newline still match the bundled 7. A larger number fails as well as a
    // smaller one.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"7", true},  {"7\n", true}, {"07", true},          {"8", false},
        {"6", false}, {"", false},   {std::nullopt, false},
    };
    for (const auto& [installed, upToDate] : cases) {
        FakeLiveSetup setup;
        // The folder exists in every case, so only the version file differs between them.
        std::filesystem::create_directories(setup.userLibrary() / "Lumatrope/2.1 Devices");
        if (installed)
            writeFile(setup.userLibrary() / "Lumatrope/2.1 Devices/.version", *installed);
        EXPECT_EQ(arePluginsUpToDate(*findRunningLiveApp()), upToDate) << installed.value_or("missing");
    }

    FakeLiveSetup setup;
    // A missing bundled number throws instead of answering false.
    std::filesystem::remove(setup.resources() / "Plugins/.version");
    try {
        arePluginsUpToDate(*findRunningLiveApp());
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The bundled Plugins do not have a version file");
    }
}

TEST(SetupNeeded, EachMissingStepIsNeededAndTheFirstFailingCheckEndsTheTest) {
    FakeLiveSetup setup;
    const auto app = findRunningLiveApp();
    // A fresh fake setup needs setup, and completeSetup makes every check pass.
    EXPECT_TRUE(isLiveSetupNeeded(*app));
    setup.completeSetup();
    EXPECT_FALSE(isLiveSetupNeeded(*app));

    // Each entry breaks one step of an otherwise complete setup, and that alone must make setup
    // needed again.
    const std::vector<std::pair<const char*, std::function<void(FakeLiveSetup&)>>> undoings = {
        {"devices",
         [](FakeLiveSetup& s) { writeFile(s.userLibrary() / "Lumatrope/2.1 Devices/.version", "6"); }},
        {"demo",
         [](FakeLiveSetup& s) {
             std::filesystem::remove_all(s.userLibrary() / "Lumatrope/2.1 Demo Project");
         }},
        {"control surface",
         [](FakeLiveSetup& s) { writeFile(s.userLibrary() / "Remote Scripts/Quenlark/version", "2.2.0"); }},
        {"selection",
         [](FakeLiveSetup& s) { std::filesystem::remove(s.preferencesFolder() / "Preferences.cfg"); }},
    };
    for (const auto& [name, undo] : undoings) {
        FakeLiveSetup partial;
        partial.completeSetup();
        undo(partial);
        EXPECT_TRUE(isLiveSetupNeeded(*findRunningLiveApp())) << name;
    }

    // Old devices end the test before the control surface's check, which would fail on Live 10.1.12.
    FakeLiveSetup oldLive;
    oldLive.live().productVersion = "10.1.12";
    oldLive.writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton\\", "User Library");
    EXPECT_TRUE(isLiveSetupNeeded(*findRunningLiveApp()));
    // Once the devices are current, the control surface's check is reached, and Live 10.1.12 makes
    // it throw instead of answering.
    oldLive.completeSetup();
    EXPECT_THROW(isLiveSetupNeeded(*findRunningLiveApp()), SpecificInstallationException);

    // The bundled devices' number is read first of all.
    std::filesystem::remove(setup.resources() / "Plugins/.version");
    // app was found for the first setup, whose bundled number was just removed.
    EXPECT_THROW(isLiveSetupNeeded(*app), std::runtime_error);
}

// Installing over older copies overwrites the files the bundle carries and leaves the others, such
// as stale.py and Stale Device.amxd, in place. Afterwards all three checks pass.
TEST(Installation, CopiesReplaceFilesAndKeepEverythingElse) {
    FakeLiveSetup setup;
    const auto app = findRunningLiveApp();
    const auto controlSurface = setup.userLibrary() / "Remote Scripts/Quenlark";
    const auto devices = setup.userLibrary() / "Lumatrope/2.1 Devices";
    writeFile(controlSurface / "version", "2.2.0");
    writeFile(controlSurface / "stale.py", "old");
    writeFile(devices / ".version", "6");
    writeFile(devices / "Stale Device.amxd", "old");

    installControlSurface(*app);
    installPlugins(*app);
    installDemoProject(*app);

    EXPECT_EQ(testing::readFile(controlSurface / "version"), "2.3.2");
    EXPECT_EQ(testing::readFile(controlSurface / "__init__.py"), "# control surface\n");
    EXPECT_EQ(testing::readFile(controlSurface / "stale.py"), "old");
    EXPECT_EQ(testing::readFile(devices / ".version"), "7");
    EXPECT_EQ(testing::readFile(devices / "Lumatrope Effect.amxd"), "device");
    EXPECT_EQ(testing::readFile(devices / "Stale Device.amxd"), "old");
    EXPECT_EQ(testing::readFile(setup.userLibrary() / "Lumatrope/2.1 Demo Project/Lumatrope Demo.als"),
              "demo");
    EXPECT_TRUE(isControlSurfaceUpToDate(*app));
    EXPECT_TRUE(arePluginsUpToDate(*app));
    EXPECT_TRUE(isDemoProjectInstalled(*app));
}

TEST(Installation, FailuresGiveTheirTexts) {
    // Each case arranges one obstacle, runs one install and expects its exact message. A file
    // standing where a folder must be made fails the copy.
    const std::vector<
        std::tuple<const char*, std::function<void(FakeLiveSetup&)>, std::function<void()>, std::string>>
        cases = {
            {"empty bundled devices",
             [](FakeLiveSetup& s) {
                 // The folder is recreated empty, so the failure concerns missing content rather
                 // than a missing folder.
                 std::filesystem::remove_all(s.resources() / "Plugins");
                 std::filesystem::create_directories(s.resources() / "Plugins");
             },
             [] { installPlugins(*findRunningLiveApp()); }, "The bundled Plugins directory is empty"},
            {"a file where the devices' folder goes",
             [](FakeLiveSetup& s) { writeFile(s.userLibrary() / "Lumatrope", "in the way"); },
             [] { installPlugins(*findRunningLiveApp()); }, "Failed to install the Plugins"},
            {"a file where the demo project goes",
             [](FakeLiveSetup& s) { writeFile(s.userLibrary() / "Lumatrope", "in the way"); },
             [] { installDemoProject(*findRunningLiveApp()); }, "Failed to install the Demo Project"},
            {"a file where the remote scripts go",
             [](FakeLiveSetup& s) { writeFile(s.userLibrary() / "Remote Scripts", "in the way"); },
             [] { installControlSurface(*findRunningLiveApp()); }, "Failed to install the Control Surface"},
        };
    for (const auto& [name, arrange, install, message] : cases) {
        FakeLiveSetup setup;
        arrange(setup);
        try {
            install();
            ADD_FAILURE() << name << ": no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message) << name;
        }
    }
}

TEST(ShippedContent, TheResourcesFolderHoldsWhatTheInstallerCopies) {
    // Uses the real resources folder named by LUMATROPE_SOURCE_RESOURCES, with no fake setup, so
    // these checks fail when shipped content goes missing.
    const std::filesystem::path resources = LUMATROPE_SOURCE_RESOURCES;
    // Held for the whole test; the resource lookups below run while it exists.
    const FolderResourceProvider shipped(resources);
    EXPECT_TRUE(isResourceControlSurfaceCompatible());
    EXPECT_TRUE(std::filesystem::exists(getResourcePluginsDirectory() / ".version"));
    for (const auto* demoSet : {"Lumatrope Demo.als", "Lumatrope Intro Demo.als"})
        EXPECT_TRUE(std::filesystem::is_regular_file(getResourceDemoProjectDirectory() / demoSet)) << demoSet;
    for (const auto* folder : {"ISF Shaders", "Plugin SDK", "Video Samples"})
        EXPECT_FALSE(std::filesystem::is_empty(resources / folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(resources / "project_icon.png"));
}

} // namespace
} // namespace quenlark::foundation
