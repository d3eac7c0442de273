/*
 * Checks how the running Live is found, and how the User Library and the product's folders inside
 * it are located from Live's Library.cfg, against a fake installation. Failures come in two kinds.
 * A Library.cfg that is there but unusable gives a SpecificInstallationException carrying the
 * general User Library text. An absent file or folder gives another runtime_error that names the
 * path. The version rule for remote scripts and the folder names built from the application's
 * version are checked too.
 */
#include "foundation/livesetup/UserLibrary.h"
#include "foundation/livesetup/RunningLive.h"
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

using testing::FakeLiveSetup;

// The exact text expected from each SpecificInstallationException raised for a Library.cfg that
// exists but cannot be used.
const std::string userLibraryProblem = "It looks like there may be something wrong with Live's User "
                                       "Library.\n\nPlease check if the User Library is "
                                       "installed and is found by Live. If the problem persists after "
                                       "checking and restarting, please contact support.";

TEST(RunningLive, FindsLiveThroughThePlatform) {
    FakeLiveSetup setup;
    const auto app = findRunningLiveApp();
    ASSERT_NE(app, nullptr);
    // The fake reports process 4242 running Live 11.3.4, and the preference files sit under a
    // folder named from that version.
    EXPECT_EQ(app->processId, 4242);
    EXPECT_EQ(getLiveProductVersion(*app), "11.3.4");
    EXPECT_EQ(getLibraryConfigFile(*app),
              setup.root() / "roaming/Ableton/Live 11.3.4/Preferences/Library.cfg");
    EXPECT_EQ(getLivePreferencesFile(*app),
              setup.root() / "roaming/Ableton/Live 11.3.4/Preferences/Preferences.cfg");

    // After Live quits no app is found, and the result is a null pointer rather than an error.
    setup.quitLive();
    EXPECT_EQ(findRunningLiveApp(), nullptr);
}

TEST(RunningLive, EditionIsTheLastWordOfTheProgramName) {
    // The edition is the last space-separated word of the program's file name, with .exe dropped
    // and its case kept. A dot in a folder name, as in Live.1, is not taken for an extension.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\ProgramData\\Ableton\\Live 11 Suite\\Program\\Ableton Live 11 Suite.exe", "Suite"},
        {"C:/Program Files/Ableton Live 12 Trial.exe", "Trial"},
        {"/opt/Ableton Live 11 Standard.exe", "Standard"},
        {"C:\\Ableton Live 11 suite.exe", "suite"},
        {"C:\\Live.1\\Ableton Live 11 Beta", "Beta"},
        {"Ableton Live.exe", "Live"},
    };
    for (const auto& [program, edition] : cases)
        EXPECT_EQ(getLiveEdition(LiveApp{1, juce::String(program)}), edition) << program;
}

TEST(UserLibrary, ReadsTheFolderNamedInTheLibraryFile) {
    FakeLiveSetup setup;
    const auto app = findRunningLiveApp();
    EXPECT_EQ(readUserLibraryLocation(getLibraryConfigFile(*app)), FakeLiveSetup::userLibraryLivePath);
    EXPECT_EQ(getUserLibraryDirectory(*app), setup.userLibrary());
    EXPECT_EQ(getUserLibraryLocationForLive(*app), FakeLiveSetup::userLibraryLivePath);

    // Rewriting the file with the folder given without a trailing separator still yields the same
    // location for Live.
    setup.writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton", "User Library");
    EXPECT_EQ(getUserLibraryLocationForLive(*app), FakeLiveSetup::userLibraryLivePath);
}

// What each broken "Library.cfg" or User Library gives.
struct LibraryCase {
    const char* name;
    std::function<void(FakeLiveSetup&)> arrange;
    // Chooses which of the two exception types the case must raise.
    bool specific;
    // A function of the setup, because the expected paths lie under each setup's own root.
    std::function<std::string(const FakeLiveSetup&)> message;
};

TEST(UserLibrary, ReportsEachWayTheLibraryCanBeMissing) {
    // Every case where the file exists but lacks an element or is not well-formed XML gives the
    // same general text.
    const auto problem = [](const FakeLiveSetup&) { return userLibraryProblem; };
    const std::vector<LibraryCase> cases = {
        {"no LibraryProject",
         [](FakeLiveSetup& setup) {
             setup.writeLibraryConfigText(
                 "<Ableton><ContentLibrary><UserLibrary/></ContentLibrary></Ableton>");
         },
         true, problem},
        {"no ProjectName",
         [](FakeLiveSetup& setup) {
             setup.writeLibraryConfigText("<Ableton><ContentLibrary><UserLibrary><LibraryProject>"
                                          "<ProjectPath Value=\"C:\\\"/></LibraryProject></UserLibrary>"
                                          "</ContentLibrary></Ableton>");
         },
         true, problem},
        {"bad XML", [](FakeLiveSetup& setup) { setup.writeLibraryConfigText("<Ableton><ContentLibrary>"); },
         true, problem},
        {"missing file",
         [](FakeLiveSetup& setup) { std::filesystem::remove(setup.preferencesFolder() / "Library.cfg"); },
         false,
         [](const FakeLiveSetup& setup) {
             return "Library file does not exist at " + (setup.preferencesFolder() / "Library.cfg").string();
         }},
        {"missing folder", [](FakeLiveSetup& setup) { std::filesystem::remove_all(setup.userLibrary()); },
         false,
         [](const FakeLiveSetup& setup) {
             return "User Library does not exist at " + setup.userLibrary().string();
         }},
        {"a path that names no place here",
         [](FakeLiveSetup& setup) { setup.writeLibraryConfig("\\\\server\\share", "User Library"); }, false,
         [](const FakeLiveSetup&) {
             return std::string("User Library does not exist at \\\\server\\share\\User Library");
         }},
    };
    for (const auto& libraryCase : cases) {
        FakeLiveSetup setup;
        libraryCase.arrange(setup);
        const auto app = findRunningLiveApp();
        try {
            getUserLibraryDirectory(*app);
            ADD_FAILURE() << libraryCase.name << ": no failure";
        } catch (const SpecificInstallationException& error) {
            EXPECT_TRUE(libraryCase.specific) << libraryCase.name;
            EXPECT_EQ(error.what(), libraryCase.message(setup)) << libraryCase.name;
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(libraryCase.specific) << libraryCase.name;
            EXPECT_EQ(error.what(), libraryCase.message(setup)) << libraryCase.name;
        }
    }
}

TEST(UserLibrary, AnUnreadableLiveVersionLeadsToAMissingLibraryFile) {
    FakeLiveSetup setup;
    setup.live().productVersion.reset();
    const auto app = findRunningLiveApp();
    // With no product version the app reports NaN, so the library file is looked for under Live
    // NaN and is not there.
    EXPECT_EQ(getLiveProductVersion(*app), "NaN");
    try {
        getUserLibraryDirectory(*app);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Library file does not exist at " +
                      (setup.root() / "roaming/Ableton/Live NaN/Preferences/Library.cfg").string());
    }
}

TEST(UserLibrary, RemoteScriptsNeedLive10_1_13) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"10.1.12", false}, {"10.1.13", true}, {"10.2", true}, {"11.3.4", true}, {"9.7.7", false}};
    for (const auto& [version, accepted] : cases) {
        FakeLiveSetup setup;
        setup.live().productVersion = version;
        setup.writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton\\", "User Library");
        const auto app = findRunningLiveApp();
        // An accepted version is checked through the control surface's folder, and a rejected one
        // through the remote scripts folder, which must throw.
        if (accepted) {
            EXPECT_EQ(getControlSurfaceDirectory(*app), setup.userLibrary() / "Remote Scripts" / "Quenlark")
                << version;
            continue;
        }
        try {
            getRemoteScriptsDirectory(*app);
            ADD_FAILURE() << version << ": no failure";
        } catch (const SpecificInstallationException& error) {
            EXPECT_STREQ(error.what(),
                         "Your Ableton Live version is too old.\n\nPlease update to Live 10.1.13 or higher");
        }
    }
}

TEST(UserLibrary, ProductFoldersAreNamedFromTheApplicationsVersion) {
    FakeLiveSetup setup;
    const auto app = findRunningLiveApp();
    // Both product folders sit under Lumatrope and begin with 2.1, while Live itself reports
    // 11.3.4.
    EXPECT_EQ(getPluginsDirectory(*app), setup.userLibrary() / "Lumatrope" / "2.1 Devices");
    EXPECT_EQ(getDemoProjectDirectory(*app), setup.userLibrary() / "Lumatrope" / "2.1 Demo Project");
}

} // namespace
} // namespace quenlark::foundation
