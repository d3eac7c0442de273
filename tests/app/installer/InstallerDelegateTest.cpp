/*
 * Tests the installer's delegate against a fake Live setup in temporary folders. It covers copying
 * shaders, the plugin kit and video samples into the user library, the exception texts of failed
 * copies, and which demo set is opened or which warning is given instead. It also tests the demo
 * set name chosen from Live's version and edition, and that a document reaches the desktop opener
 * as one argument. The delegate's callbacks are captured: opened files are recorded and answered
 * with `opens`, and warnings are recorded as "title: text".
 */
#include "app/installer/ApplicationInstallerDelegate.h"
#include "app/installer/DemoSetName.h"
#include "platform/desktop/DocumentOpening.h"
#include "tests/foundation/livesetup/support/FakeLiveSetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace quenlark::lumatrope {
namespace {

using foundation::testing::FakeLiveSetup;
using foundation::testing::readFile;
using foundation::testing::writeFile;

class Delegate : public ::testing::Test {
  protected:
    Delegate()
        : delegate(
              [this](const std::filesystem::path& file) { return openedDocuments.push_back(file), opens; },
              [this](const std::string& title, const std::string& text) {
                  warnings.push_back(title + ": " + text);
              }) {}

    FakeLiveSetup setup;
    std::vector<std::filesystem::path> openedDocuments;
    std::vector<std::string> warnings;
    bool opens = true;
    ApplicationInstallerDelegate delegate;
};

TEST_F(Delegate, ShadersRefreshTheFactoryFolderAndMakeTheUserFolderOnce) {
    const auto shaders = setup.userLibrary() / "Lumatrope/ISF Shaders";
    writeFile(shaders / "Factory/Invert.fs", "old factory shader");
    writeFile(shaders / "Factory/Retired.fs", "kept");
    // A factory file with the same name as a bundled one is overwritten, while one the bundle
    // lacks is left in place.
    delegate.installISFShaders(setup.userLibrary());
    EXPECT_EQ(readFile(shaders / "Factory/Invert.fs"), "factory shader");
    EXPECT_EQ(readFile(shaders / "Factory/Retired.fs"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(shaders / "User"));

    writeFile(shaders / "User/Mine.fs", "the user's own");
    writeFile(setup.resources() / "ISF Shaders/Invert.fs", "newer factory shader");
    // A second install picks up the changed bundled shader and leaves the user folder's own file
    // alone.
    delegate.installISFShaders(setup.userLibrary());
    EXPECT_EQ(readFile(shaders / "Factory/Invert.fs"), "newer factory shader");
    EXPECT_EQ(readFile(shaders / "User/Mine.fs"), "the user's own");
}

TEST_F(Delegate, CopyFailuresGiveTheirTexts) {
    const std::vector<std::tuple<std::filesystem::path, std::function<void()>, std::string>> cases = {
        {"Lumatrope/ISF Shaders/Factory", [this] { delegate.installISFShaders(setup.userLibrary()); },
         "Failed to install the ISF Shaders"},
        {"Lumatrope/ISF Shaders/User", [this] { delegate.installISFShaders(setup.userLibrary()); },
         "Could not create ISF Shaders User Directory"},
        {"Lumatrope/Plugin SDK", [this] { delegate.installPluginSDK(setup.userLibrary()); },
         "Failed to install the Plugin SDK"},
        {"Lumatrope/Video Samples", [this] { delegate.installVideoSamples(setup.userLibrary()); },
         "Failed to install Video Samples"},
    };
    for (const auto& [blocked, install, message] : cases) {
        // A plain file where the target folder should be makes that copy or folder creation fail.
        // The expected text must equal the exception's message exactly.
        writeFile(setup.userLibrary() / blocked, "a file in the way");
        try {
            install();
            ADD_FAILURE() << message << ": no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message);
        }
        // Everything installed is removed so that each case starts from an empty user library.
        std::filesystem::remove_all(setup.userLibrary() / "Lumatrope");
    }
}

TEST_F(Delegate, OpensTheDemoSetOfTheEditionOrSaysWhyNot) {
    const auto demoFolder = setup.userLibrary() / "Lumatrope/2.1 Demo Project";
    writeFile(demoFolder / "Lumatrope Demo.als", "demo");
    writeFile(demoFolder / "Lumatrope Intro Demo.als", "intro");

    delegate.openDemoProject();
    EXPECT_EQ(openedDocuments, std::vector<std::filesystem::path>{demoFolder / "Lumatrope Demo.als"});

    setup.startLive("Ableton Live 11 Standard.exe");
    // Starting a Standard-edition Live switches the choice to the intro set, as in the Standard
    // case of getDemoSetFileName below.
    delegate.openDemoProject();
    EXPECT_EQ(openedDocuments.back(), demoFolder / "Lumatrope Intro Demo.als");
    EXPECT_TRUE(warnings.empty());

    const std::vector<std::pair<std::function<void()>, std::string>> failures = {
        {[&] { setup.quitLive(); },
         "Couldn't open Demo Set: Please launch Ableton Live to open the Demo Set"},
        {[&] { std::filesystem::remove(demoFolder / "Lumatrope Intro Demo.als"); },
         "Couldn't open Demo Set: Demo Set file does not exist!"},
        {[&] {
             setup.live().productVersion = "10.1.19";
             setup.writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton\\", "User Library");
         },
         "Couldn't open Demo Set: Incompatible Live version"},
        {[&] { opens = false; }, "Couldn't open Demo Set: Could not start xdg-open for " +
                                     (demoFolder / "Lumatrope Intro Demo.als").string()},
        {[&] { std::filesystem::remove(setup.preferencesFolder() / "Library.cfg"); },
         "Couldn't open Demo Set: Library file does not exist at " +
             (setup.preferencesFolder() / "Library.cfg").string()},
    };
    // Each case first rebuilds a working state: a running Standard Live at 11.3.4, the intro file,
    // a library config and an opener that succeeds. It then breaks one thing, so the single
    // expected warning names that cause.
    for (const auto& [arrange, message] : failures) {
        setup.startLive("Ableton Live 11 Standard.exe");
        setup.live().productVersion = "11.3.4";
        writeFile(demoFolder / "Lumatrope Intro Demo.als", "intro");
        setup.writeLibraryConfig("C:\\Users\\me\\Documents\\Ableton\\", "User Library");
        opens = true;
        arrange();
        warnings.clear();
        // Failures come back through the warning callback, not as exceptions.
        EXPECT_NO_THROW(delegate.openDemoProject());
        EXPECT_EQ(warnings, std::vector<std::string>{message});
    }
}

// "Standard", "Lite", an empty edition and lower-case "suite" give the intro set, so the edition
// match is case-sensitive. "Suite", "Trial" and "Beta" give the full set. A 10.x version, a
// non-number or an empty version throws.
TEST(DemoSetName, DependsOnTheVersionAndTheExactEdition) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"11.0.0", "Standard", "Lumatrope Intro Demo.als"}, {"11.1", "Suite", "Lumatrope Demo.als"},
        {"12.0.5", "Trial", "Lumatrope Demo.als"},          {"11.3.4", "Beta", "Lumatrope Demo.als"},
        {"11.3.4", "suite", "Lumatrope Intro Demo.als"},    {"11.3.4", "Lite", "Lumatrope Intro Demo.als"},
        {"11.3.4", "", "Lumatrope Intro Demo.als"},
    };
    for (const auto& [version, edition, name] : cases)
        EXPECT_EQ(getDemoSetFileName(version, edition), name) << version << " " << edition;
    for (const std::string version : {"10.1.19", "NaN", ""})
        EXPECT_THROW(getDemoSetFileName(version, "Suite"), std::runtime_error) << version;
}

// A stand-in "xdg-open" early on the PATH that writes the arguments it got, one a line.
class FakeDesktopOpener : public ::testing::Test {
  protected:
    FakeDesktopOpener() : oldPath(std::getenv("PATH")) {
        // The script writes to arguments.part and then renames it to arguments, so the waiting
        // test never reads a half-written file.
        writeFile(folder / "bin/xdg-open",
                  "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"" +
                      (folder / "arguments.part").string() + "\"\nmv \"" +
                      (folder / "arguments.part").string() + "\" \"" + (folder / "arguments").string() +
                      "\"\n");
        std::filesystem::permissions(folder / "bin/xdg-open", std::filesystem::perms::owner_all);
        setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
    }
    ~FakeDesktopOpener() override { setenv("PATH", oldPath.c_str(), 1); }

    // Polls every 10 ms for up to 500 tries, about five seconds, because the opener runs as a
    // separate process. After that it reads the file either way.
    std::string waitForArguments() {
        for (int attempt = 0; attempt < 500 && !std::filesystem::exists(folder / "arguments"); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return readFile(folder / "arguments");
    }

    foundation::testing::TemporaryFolder folder;
    std::string oldPath;
};

TEST_F(FakeDesktopOpener, TheDocumentIsOneArgumentThatNoShellReads) {
    // The name holds command substitutions, quotes and a command separator. If a shell parsed it,
    // a file named pwned would appear in the working folder or in this one.
    const auto document = folder / "Demo $(touch pwned) `touch pwned` 'quoted'; rm -rf x.als";
    ASSERT_TRUE(platform::desktop::openDocument(document));
    // The full path followed by exactly one newline shows that the script got a single, unsplit
    // argument.
    EXPECT_EQ(waitForArguments(), document.string() + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(DocumentOpening, AProgramThatIsNotThereIsReported) {
    // Both a program that cannot be found and an empty argument list are reported as false.
    EXPECT_FALSE(platform::desktop::startProgram({"lumatrope-no-such-program"}));
    EXPECT_FALSE(platform::desktop::startProgram({}));
}

} // namespace
} // namespace quenlark::lumatrope
