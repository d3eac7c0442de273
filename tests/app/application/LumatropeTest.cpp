/*
 * Drives the whole application against a fake Live peer on loopback, a temporary settings folder
 * and a fake window factory. The tests cover first-run defaults, stored values reaching the
 * engine's globals, the remote host following the network settings, quitting, the window commands,
 * frame statistics and the shutdown message. Each test fills the fixture's options, writes any
 * settings through store() before it makes a Lumatrope, and usually calls start(). Quit questions
 * and message-loop stops are captured in fixture members, so a test answers a question by calling
 * its stored callback.
 */
#include "app/application/Lumatrope.h"
#include "app/application/ProductInfo.h"
#include "app/preferences/NetworkGroup.h"
#include "engine/settings/EngineDefaults.h"
#include "foundation/diagnostics/Logging.h"
#include "foundation/settings/SettingsFolder.h"
#include "foundation/util/TimeSource.h"
#include "tests/app/support/LinkedApplication.h"
#include "tests/app/windows/FakeWindow.h"
#include "tests/foundation/live/support/ConnectionHarness.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/foundation/live/support/TableResolver.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "ui/windows/DesktopAtoms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace quenlark::lumatrope {
namespace {

using foundation::testing::FakeLivePeer;
using foundation::testing::PeerOutMessage;

// The settings file's entries by key.
std::map<std::string, std::string> storedSettings(const std::filesystem::path& folder) {
    // Parses the settings file as XML and maps each VALUE element's name attribute to its val
    // attribute, so every value comes back as text.
    std::map<std::string, std::string> values;
    const auto xml = juce::XmlDocument::parse(juce::File(foundation::settingsFileIn(folder).string()));
    // A missing or unreadable file gives an empty map, so a comparison against it fails instead of
    // crashing.
    if (xml == nullptr)
        return values;
    for (const auto* entry : xml->getChildWithTagNameIterator("VALUE"))
        values[entry->getStringAttribute("name").toStdString()] =
            entry->getStringAttribute("val").toStdString();
    return values;
}

std::string fileText(const std::filesystem::path& path) {
    // A file that cannot be opened leaves the stream without characters, and the result is an
    // empty string.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class LumatropeTest : public ::testing::Test {
  protected:
    // Points the application at the temporary folder and at the fake peer's connection settings.
    // It also replaces the quit dialog and the loop stop with recorders, so nothing is shown and
    // the real loop keeps running.
    LumatropeTest() {
        options.settingsFolder = settingsFolder.path();
        options.connection = foundation::testing::configFor(peer);
        // Each question's answer callback is kept: calling it with true quits and with false
        // cancels.
        options.quitConfirmer = [this](std::function<void(bool)> answer) {
            questions.push_back(std::move(answer));
        };
        options.stopMessageLoop = [this] { ++loopStops; };
        options.windowFactory = windows.factory();
    }

    // Stores settings before the application reads them.
    void store(const std::map<std::string, juce::var>& values) {
        // Writes through a JUCE PropertiesFile at the path the application uses. saveIfNeeded
        // writes the file only when a value changed.
        juce::PropertiesFile::Options fileOptions;
        juce::PropertiesFile file(juce::File(foundation::settingsFileIn(settingsFolder.path()).string()),
                                  fileOptions);
        for (const auto& [key, value] : values)
            file.setValue(juce::String(key), value);
        file.saveIfNeeded();
    }
    // Runs after the test body, so any application made in the test is already gone when logging
    // shuts down.
    ~LumatropeTest() override { logging::shutdown(); }
    // The application makes its installer, settings, console and About windows on the desktop.
    static void SetUpTestSuite() { foundation::ensureDesktopAtoms(); }

    // Members are destroyed in reverse order: the window factory, options and peer go first, and
    // the message loop ends last.
    foundation::testing::MessageLoop loop;
    foundation::testing::TemporaryFolder settingsFolder;
    FakeLivePeer peer;
    LumatropeOptions options;
    testing::FakeWindowFactory windows;
    std::vector<std::function<void(bool)>> questions;
    int loopStops = 0;
};

// The application lives in its own scope, so it is destroyed before the file is read and whatever
// it saves at shutdown is included.
TEST_F(LumatropeTest, AFirstRunStoresEveryDefault) {
    {
        Lumatrope application(options);
        application.start();
    }
    // Booleans are stored as 0 or 1 and the window list as a JSON string, so every expected value
    // here is text.
    const std::map<std::string, std::string> expected{
        {"networkAddress", "127.0.0.1"},
        {"connectToRemoteIp", "0"},
        {"masterSyphonOut", "0"},
        {"returnTracksSyphonOut", "0"},
        {"syphonAlphaOut", "0"},
        {"fileSearchPath", ""},
        // Turned into the "Same As Window" option once the settings window is built.
        {"sameAsWindow", "0"},
        {"resolutionOption", "0"},
        {"checkerboardBackground", "0"},
        {"manualRenderWidth", "640"},
        {"manualRenderHeight", "480"},
        {"targetFrameRate", "60"},
        {"showStatusItem", "1"},
        {"showStatusFps", "0"},
        {"automaticallyCheckForUpdates", "1"},
        {"sendUsageData", "1"},
        {"defaultBlendMode", "0"},
        {"defaultStretchMode", "0"},
        {"crossfadeMode", "default"},
        // A window that never moved keeps the default state's text.
        {"windows", R"([{"alwaysOnTop":true,"border":true,"linkFader":false,"rect":"100 100, 640 480"}])"},
        {"numberOfWindows", "1"},
    };
    EXPECT_EQ(storedSettings(settingsFolder.path()), expected);
    // One window is made, which matches the stored numberOfWindows of 1.
    EXPECT_EQ(windows.made.size(), 1u);
}

// The defaults object has 15 members, while a first run stores 21 keys. connectToRemoteIp, the
// three output keys ending in SyphonOut, fileSearchPath and windows are not in it.
// resolutionOption is the text "sameAsWindow" here, but 0 once stored.
TEST_F(LumatropeTest, TheDefaultsObjectHasItsFifteenMembers) {
    const auto defaults = Lumatrope::settingsDefaults();
    EXPECT_EQ(defaults.size(), 15u);
    // The expected text lists the keys in alphabetical order, with JSON booleans, numbers and
    // strings rather than stored text.
    EXPECT_EQ(
        defaults.dump(),
        R"({"automaticallyCheckForUpdates":true,"checkerboardBackground":false,"crossfadeMode":"default",)"
        R"("defaultBlendMode":0,"defaultStretchMode":0,"manualRenderHeight":480,"manualRenderWidth":640,)"
        R"("networkAddress":"127.0.0.1","numberOfWindows":1,"resolutionOption":"sameAsWindow",)"
        R"("sameAsWindow":true,"sendUsageData":true,"showStatusFps":false,"showStatusItem":true,)"
        R"("targetFrameRate":60})");
}

// The values go straight into the file before the application exists and are checked on the engine
// globals after start().
TEST_F(LumatropeTest, StoredValuesReachTheirEffects) {
    {
        juce::PropertiesFile::Options fileOptions;
        juce::PropertiesFile file(juce::File(foundation::settingsFileIn(settingsFolder.path()).string()),
                                  fileOptions);
        file.setValue("defaultBlendMode", 3);
        file.setValue("defaultStretchMode", 2);
        file.setValue("crossfadeMode", "equalPower");
        // 9 is cast straight to ResolutionOption and must come back unchanged.
        file.setValue("resolutionOption", 9);
        // Otherwise the older setting's default turns the option into "Same As Window".
        file.setValue("sameAsWindow", "0");
        file.saveIfNeeded();
    }
    Lumatrope application(options);
    application.start();
    EXPECT_EQ(gDefaultBlendMode, 3);
    EXPECT_EQ(gDefaultStretchMode, 2);
    EXPECT_TRUE(gEqualPowerCrossfade);
    EXPECT_EQ(application.getResolutionOption().value, static_cast<ResolutionOption>(9));
    // Setting the value and notifying both updates the crossfade global and writes the new text to
    // the file. "EqualPower" with a capital E is not the equal-power text, so the global turns
    // false.
    application.crossfadeMode.value = "EqualPower";
    application.crossfadeMode.notify();
    EXPECT_FALSE(gEqualPowerCrossfade);
    EXPECT_EQ(storedSettings(settingsFolder.path())["crossfadeMode"], "EqualPower");
}

TEST_F(LumatropeTest, CrossfadeTextMustMatchExactly) {
    // Only the exact, case-sensitive text "equalPower" counts: a trailing space or different case
    // does not.
    EXPECT_TRUE(Lumatrope::isEqualPowerCrossfade("equalPower"));
    for (const auto* text : {"EqualPower", "equalPower ", "default", "", "equalpower"})
        EXPECT_FALSE(Lumatrope::isEqualPowerCrossfade(text)) << text;
}

// The host starts at the loopback default. Once the remote switch is on, the host is the address
// field's text as it is, even when it is empty.
TEST_F(LumatropeTest, TheHostFollowsTheRemoteSettings) {
    Lumatrope application(options);
    application.start();
    auto& connection = application.getConnection();
    EXPECT_EQ(connection.getHost(), "127.0.0.1");

    application.getNetworkAddress().value = "";
    application.getNetworkAddress().notify();
    application.getConnectToRemoteIp().value = true;
    application.getConnectToRemoteIp().notify();
    EXPECT_EQ(connection.getHost(), "");

    application.getNetworkAddress().value = "127.0.0.2";
    application.getNetworkAddress().notify();
    EXPECT_EQ(connection.getHost(), "127.0.0.2");

    application.getConnectToRemoteIp().value = false;
    application.getConnectToRemoteIp().notify();
    EXPECT_EQ(connection.getHost(), "127.0.0.1");
}

// Live on another computer never shows among this one's processes.
TEST_F(LumatropeTest, TheInstallersWatchForLiveRestsWhileLiveIsRemote) {
    // Stored before the application is made, so start() already treats Live as remote and the
    // installer's timer stays off until the switch is turned off.
    store({{"connectToRemoteIp", true}});
    Lumatrope application(options);
    application.start();
    EXPECT_FALSE(application.getInstaller().isTimerRunning());

    application.getConnectToRemoteIp().value = false;
    application.getConnectToRemoteIp().notify();
    EXPECT_TRUE(application.getInstaller().isTimerRunning());
}

TEST_F(LumatropeTest, CommittingTheUnchangedAddressLeavesTheLinkAlone) {
    store({{"connectToRemoteIp", true}, {"networkAddress", "127.0.0.1"}});
    Lumatrope application(options);
    application.start();
    NetworkGroup network(application);
    // Sets the text without a change notification, presses return, then runs the pending messages
    // so that the commit takes effect.
    const auto commitAddress = [&](const juce::String& text) {
        network.addressField.setText(text, false);
        network.addressField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(loop.runPending()); // the field tells of the return key asynchronously
    };
    // Counts the shutdown messages the peer has received so far.
    const auto shutdownsHeard = [this] {
        // Loopback delivers a datagram before its send returns: nothing is in flight.
        peer.collect();
        return peer.receivedWithAddress("/quenlark/shutdown").size();
    };
    shutdownsHeard(); // start-up says goodbye to an earlier run: not counted
    peer.clearReceived();

    // Committing the address the link already uses sends no goodbye.
    commitAddress("127.0.0.1");
    EXPECT_EQ(shutdownsHeard(), 0u);

    // Another address still leaves the old host first.
    commitAddress("127.0.0.2");
    EXPECT_EQ(shutdownsHeard(), 1u);
    // The link now uses the new address as its host.
    EXPECT_EQ(application.getConnection().getHost(), "127.0.0.2");
}

// The Live computer named in the address field moves to another address under the same
// name: committing the field again looks the name up again, beside the frames, and the link
// follows it; while the address stays, committing leaves the link alone.
TEST_F(LumatropeTest, CommittingTheAddressAgainFollowsAHostNameToItsNewAddress) {
    // The table answers name lookups, and the test changes its answer later; the connection
    // resolves names through it.
    foundation::testing::TableResolver names;
    names.answer("live.studio", "127.0.0.2");
    options.connection.resolveHost = names.function();
    // Only 127.0.0.1 counts as this computer, so that 127.0.0.2 and 127.0.0.3 play others.
    options.connection.localNetwork = "127.0.0.1";
    options.connection.localNetworkPrefixLength = 32;
    FakeLivePeer before(peer.ports(), "127.0.0.2");
    FakeLivePeer after(peer.ports(), "127.0.0.3");
    store({{"connectToRemoteIp", true}, {"networkAddress", "live.studio"}});
    Lumatrope application(options);
    application.start();
    NetworkGroup network(application);
    const auto& connection = application.getConnection();
    const auto lookupFollowed = [&] {
        // Waits up to five seconds until the connection has no lookup in progress.
        return loop.runUntil([&] { return !connection.isLookingUpHost(); }, std::chrono::seconds(5));
    };
    const auto commitAddress = [&] {
        network.addressField.setText("live.studio", false);
        network.addressField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(loop.runPending()); // the field tells of the return key asynchronously
        ASSERT_TRUE(lookupFollowed());
    };
    const auto goodbyes = [&before] {
        before.collect(); // loopback delivers a datagram before its send returns
        return before.receivedWithAddress("/quenlark/shutdown").size();
    };
    const auto versionHeardFrom = [&](const FakeLivePeer& live, const std::string& version) {
        // Sends a control-surface version from the given peer to the application's receive port,
        // then waits until the connection reports that version. This shows the link takes in
        // messages from that peer.
        live.send(connection.getReceivePort(),
                  PeerOutMessage("/quenlark/controlsurface").s("version").s(version));
        return loop.runUntil([&] { return connection.getControlSurfaceVersion() == version; },
                             std::chrono::seconds(5));
    };
    // Start-up resolves live.studio to 127.0.0.2. The version heard from that peer shows the link
    // is up before the earlier goodbyes are cleared.
    ASSERT_TRUE(lookupFollowed());
    ASSERT_TRUE(versionHeardFrom(before, "2.3.2"));
    goodbyes();
    before.clearReceived();

    // The same name gives the same answer, so no goodbye is sent.
    commitAddress();
    EXPECT_EQ(goodbyes(), 0u);

    names.answer("live.studio", "127.0.0.3");
    commitAddress();
    EXPECT_EQ(goodbyes(), 1u);
    EXPECT_TRUE(versionHeardFrom(after, "2.4.0"));
    EXPECT_TRUE(loop.runUntil([&] {
        after.collect();
        return !after.receivedWithAddress("/quenlark/register").empty();
    }));
}

TEST_F(LumatropeTest, TheLogTellsOfTheLaunchAndTheInfoOfTheProduct) {
    {
        // The application is destroyed before the log is flushed and read, so both launch lines
        // are in the file.
        Lumatrope application(options);
        EXPECT_EQ(application.getApplicationInfo(), (foundation::ApplicationInfo{"Lumatrope", 2, 1, 9, 293}));
    }
    logging::flush();
    const auto log = fileText(foundation::logFileIn(settingsFolder.path()));
    // Log lines end in \r\n, and the launching line must come before the finished line.
    const auto launching = log.find("[info] Lumatrope 2.1.9 (05477aeda) launching\r\n");
    const auto finished = log.find("[info] Lumatrope finished launching\r\n");
    EXPECT_NE(launching, std::string::npos) << log;
    EXPECT_NE(finished, std::string::npos) << log;
    EXPECT_LT(launching, finished);
    // fullVersion joins all four numbers with dots, while the installed folder names use only
    // major and minor, 2.1.
    EXPECT_EQ(fullVersion(), "2.1.9.293");
    EXPECT_EQ(installedDevicesFolder(productInfo()), std::filesystem::path("Lumatrope/2.1 Devices"));
    EXPECT_EQ(installedDemoProjectFolder(productInfo()), std::filesystem::path("Lumatrope/2.1 Demo Project"));
}

TEST_F(LumatropeTest, TrackNamesChangedTellsTheDevices) {
    // No start() is needed here: the peer receives one integer argument, 1.
    Lumatrope application(options);
    application.trackNamesChanged();
    const auto message = peer.waitForAddress("/quenlark/updateTrackNames");
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->typeTags, "i");
    EXPECT_EQ(message->intAt(0), 1);
}

TEST_F(LumatropeTest, MenusAndCommandsComeFromTheApplication) {
    Lumatrope application(options);
    EXPECT_EQ(application.getMenuBarNames(), juce::StringArray({"File", "Window", "Options", "Help"}));
    const auto file = application.getMenuForIndex(0, "File");
    std::vector<std::string> texts;
    // Each item becomes "text|shortcut", and each separator becomes "-".
    for (juce::PopupMenu::MenuItemIterator item(file); item.next();)
        texts.push_back(item.getItem().isSeparator ? "-"
                                                   : item.getItem().text.toStdString() + "|" +
                                                         item.getItem().shortcutKeyDescription.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Open User Library Installer...|", "Open Demo Set|", "-",
                                               "Quit|Alt+F4"}));
    // Menu index 4 is past the four menu names and gives an empty menu.
    EXPECT_EQ(application.getMenuForIndex(4, "Edit").getNumItems(), 0);

    juce::Array<juce::CommandID> commands;
    application.getAllCommands(commands);
    EXPECT_EQ(commands.size(), 11);
    // perform returns false for command ID 2999.
    EXPECT_FALSE(application.perform(juce::ApplicationCommandTarget::InvocationInfo(2999)));
}

TEST_F(LumatropeTest, QuitWhileLiveStandsStillStopsTheLoopWithoutAsking) {
    // Without start() there is no link and nothing plays, so quit stops the loop at once and
    // stores no question.
    Lumatrope application(options);
    EXPECT_TRUE(application.getCommandManager().invokeDirectly(quitCommand, false));
    EXPECT_EQ(loopStops, 1);
    EXPECT_TRUE(questions.empty());
}

// While Live plays, a quit asks first. Cancel keeps the program running: the loop goes on,
// the window stays, the link still follows Live and Live is not told goodbye. Asked again,
// OK quits.
TEST_F(LumatropeTest, QuitWhileLivePlaysAsksAndCancelKeepsTheProgramRunning) {
    Lumatrope application(options);
    application.start();
    // The callback gets the port to send to. Its messages give Live a master track, a tempo of 120
    // and a playing transport.
    ASSERT_TRUE(testing::linkWithSet(application, peer, [this](int port) {
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(100));
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("tempo").f(120.0f).f(0.0f));
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("is_playing").i(1).f(10.0f));
    }));
    ASSERT_TRUE(application.getConnection().getLiveState()->getTransport().isPlaying());
    peer.collect();
    peer.clearReceived();

    // Quitting while playing stores one question and does not stop the loop until it is answered.
    EXPECT_TRUE(application.getCommandManager().invokeDirectly(quitCommand, false));
    ASSERT_EQ(questions.size(), 1u);
    questions.back()(false);
    EXPECT_EQ(loopStops, 0);
    EXPECT_EQ(application.getWindowManager().getWindows().size(), 1u);
    const int port = application.getConnection().getReceivePort();
    // A tempo of 90 must still arrive after the cancelled quit, which shows the link is still
    // being served.
    peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("tempo").f(90.0f).f(0.0f));
    EXPECT_TRUE(testing::updateUntil(application, [&] {
        return application.getConnection().getLiveState()->getTransport().getTempo() == 90.0;
    })) << "the link no longer follows Live";
    peer.collect();
    EXPECT_TRUE(peer.receivedWithAddress("/quenlark/shutdown").empty());

    EXPECT_TRUE(application.getCommandManager().invokeDirectly(quitCommand, false));
    ASSERT_EQ(questions.size(), 2u);
    // Answering the second question with true stops the loop exactly once.
    questions.back()(true);
    EXPECT_EQ(loopStops, 1);
}

// The frame figures go to the console window and to Live's status devices at the first tick
// more than half a second after they last went: exactly half a second later they do not.
TEST_F(LumatropeTest, TheFrameStatisticsGoOutAtMostEveryHalfSecond) {
    // The clock runs on by 10 ms a reading while the link comes up, then is moved by hand.
    double now = 1000.0;
    bool clockRuns = true;
    // The time source is replaced for this scope only. While clockRuns is true, each reading adds
    // 10 ms; after that, time changes only when now is set.
    const foundation::ScopedTimeSource clock([&] { return clockRuns ? (now += 0.01) : now; });
    int published = 0;
    Lumatrope application(options);
    application.start();
    // Each Changed event on averageFps counts as one publication.
    application.getSettings().averageFps.addObserver(
        [&published](foundation::Observable*, foundation::ObservableEvent event) {
            if (event == foundation::ObservableEvent::Changed)
                ++published;
        });
    ASSERT_TRUE(testing::linkWithSet(application, peer, [this](int port) {
        peer.send(port, PeerOutMessage("/quenlark/song").f(0).f(0).s("master_track").i(100));
        // This message gives device 50 the status role, and its reports are filtered by that
        // number below.
        peer.send(port, PeerOutMessage("/quenlark/device").f(0).f(0).i(50).s("role").s("status"));
    }));
    clockRuns = false;
    // A whole second on, and from there by steps a double holds exactly (the last two aside).
    now = std::ceil(now) + 1.0;
    // The test treats this update as the point from which the half second is measured, and it
    // counts publications only after it.
    application.update();
    peer.collect();
    peer.clearReceived();
    const int before = published;

    const struct {
        double step;
        int publications;
    } ticks[] = {{0.5, 0}, {0.25, 1}, {0.5, 1}, {0.001, 2}, {0.1, 2}};
    for (const auto& tick : ticks) {
        now += tick.step;
        application.update();
        EXPECT_EQ(published - before, tick.publications) << "at " << now;
    }
    // Each publication also went to the status device (on each of Live's device ports):
    // loopback delivers a datagram before its send returns.
    peer.collect();
    // Only responses on device port A addressed to device 50 are kept. Each publication reports
    // fps, mft and connectionstatus, so two publications give six entries.
    std::vector<std::string> reports;
    for (const auto& message : peer.receivedWithAddress("/quenlark/response"))
        if (message.receivedOnPort == peer.ports().deviceA && message.intAt(0) == 50)
            reports.push_back(message.stringAt(1));
    EXPECT_EQ(reports,
              (std::vector<std::string>{"fps", "mft", "connectionstatus", "fps", "mft", "connectionstatus"}));
}

TEST_F(LumatropeTest, WindowCommandsActOnTheFirstWindow) {
    Lumatrope application(options);
    application.start();
    ASSERT_EQ(windows.made.size(), 1u);
    auto& window = *windows.made[0];
    auto& commands = application.getCommandManager();

    // The window is hidden by hand, so that the command has something to show.
    window.visible = false;
    EXPECT_TRUE(commands.invokeDirectly(openMainWindowCommand, false));
    EXPECT_TRUE(window.visible);

    // The command's tick must follow the first window's fullscreen value.
    const auto fullscreenTicked = [&] {
        juce::ApplicationCommandInfo info(toggleFullscreenCommand);
        application.getCommandInfo(toggleFullscreenCommand, info);
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    };
    EXPECT_FALSE(fullscreenTicked());
    EXPECT_TRUE(commands.invokeDirectly(toggleFullscreenCommand, false));
    EXPECT_TRUE(window.fullscreen.value);
    EXPECT_TRUE(fullscreenTicked());
}

TEST_F(LumatropeTest, SettingsConsoleAndAboutCommandsShowTheirWindows) {
    Lumatrope application(options);
    application.start();
    EXPECT_NE(dynamic_cast<foundation::LumatropeLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()),
              nullptr);
    auto& commands = application.getCommandManager();
    // Each command must leave exactly one more visible desktop component than before. Counting
    // only visible components means a window made earlier but hidden counts once it is shown.
    for (const auto command : {openSettingsCommand, openConsoleWindowCommand, openAboutWindowCommand}) {
        const auto shownBefore = juce::Desktop::getInstance().getNumComponents();
        int visibleBefore = 0;
        for (int index = 0; index < shownBefore; ++index)
            visibleBefore += juce::Desktop::getInstance().getComponent(index)->isVisible() ? 1 : 0;
        EXPECT_TRUE(commands.invokeDirectly(command, false));
        int visibleAfter = 0;
        for (int index = 0; index < juce::Desktop::getInstance().getNumComponents(); ++index)
            visibleAfter += juce::Desktop::getInstance().getComponent(index)->isVisible() ? 1 : 0;
        EXPECT_EQ(visibleAfter, visibleBefore + 1) << command;
    }
}

TEST_F(LumatropeTest, NoWindowsIsSafe) {
    // numberOfWindows 0 wins over a stored list of one window state. No window is made, and the
    // window commands, update and render still work with nothing to act on.
    store({{"numberOfWindows", 0},
           {"windows", R"([{"alwaysOnTop":false,"border":true,"linkFader":true,"rect":"1 2 3 4"}])"}});
    {
        Lumatrope application(options);
        application.start();
        EXPECT_TRUE(windows.made.empty());
        auto& commands = application.getCommandManager();
        EXPECT_TRUE(commands.invokeDirectly(openMainWindowCommand, false));
        EXPECT_TRUE(commands.invokeDirectly(toggleFullscreenCommand, false));
        juce::ApplicationCommandInfo info(toggleFullscreenCommand);
        application.getCommandInfo(toggleFullscreenCommand, info);
        EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isTicked, 0);
        application.update();
        application.render({640, 480});
    }
    // The saved states outlive a run without windows.
    EXPECT_EQ(storedSettings(settingsFolder.path())["windows"],
              R"([{"alwaysOnTop":false,"border":true,"linkFader":true,"rect":"1 2 3 4"}])");
}

// An empty frame-rate field stores 0, and then no window ticks: the link is still served,
// registers with Live and takes in what Live sends, however much came meanwhile.
TEST_F(LumatropeTest, TheLinkIsServedWhileNoWindowTicks) {
    store({{"targetFrameRate", 0}});
    Lumatrope application(options);
    application.start();
    // The stored 0 reads back unchanged as the target frame rate.
    ASSERT_EQ(application.getSettings().targetFrameRate.value, 0);
    EXPECT_TRUE(loop.runUntil([this] {
        peer.collect();
        return !peer.receivedWithAddress("/quenlark/register").empty();
    }));

    // The test's thread, the message thread, is held up while Live sends.
    const int port = application.getConnection().getReceivePort();
    // The test thread sends 100000 time messages and then a version of 5. The connection must
    // report that version as "1.0.5" and still count the control surface as alive.
    for (int index = 0; index < 100000; ++index)
        peer.send(port, foundation::testing::PeerOutMessage("/quenlark/controlsurface").s("time").f(1.0f));
    peer.send(port, foundation::testing::PeerOutMessage("/quenlark/controlsurface").s("version").i(5));
    EXPECT_TRUE(
        loop.runUntil([&] { return application.getConnection().getControlSurfaceVersion() == "1.0.5"; }));
    EXPECT_TRUE(application.getConnection().isControlSurfaceAlive());
}

TEST_F(LumatropeTest, AFailedWindowSetUpLosesNoSavedGeometry) {
    const std::string saved =
        R"([{"alwaysOnTop":false,"border":false,"linkFader":false,"rect":"5 6 700 500"}])";
    store({{"windows", juce::String(saved)}});
    // Making window 0 fails, so start() throws a runtime_error.
    windows.failAt = 0;
    {
        Lumatrope application(options);
        EXPECT_THROW(application.start(), std::runtime_error);
    }
    // After the failed start and the destruction of the application, the stored window list is
    // still the exact text saved before.
    EXPECT_EQ(storedSettings(settingsFolder.path())["windows"], saved);
}

TEST_F(LumatropeTest, ShuttingDownTellsTheControlSurface) {
    {
        // Destroying the application without start() still sends a shutdown. Clearing the peer
        // first drops anything sent during construction.
        Lumatrope application(options);
        peer.clearReceived();
    }
    EXPECT_TRUE(peer.waitForAddress("/quenlark/shutdown").has_value());
}

} // namespace
} // namespace quenlark::lumatrope
