/*
 * Tests PreferencesManager, which keeps each setting as text in a JUCE properties file named after
 * the application in a given folder. The helpers open a fresh juce::PropertiesFile for every read
 * and write, so each check sees what is really on disk. The tests cover how JSON values become
 * text, first and later starts with defaults, loading values into observables with persist(),
 * saving on change, and unreadable files or settings. They also cover failed saves and temporary
 * copies left by an interrupted save. A message loop is waited on for the delayed first save and
 * for console warnings.
 */
#include "foundation/settings/PreferencesManager.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/diagnostics/Logging.h"
#include "foundation/util/PathConversion.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>

namespace quenlark::foundation {
namespace {

using nlohmann::json;

// persist() selects these by number, so the stored text "2" gives FullHd.
enum class Resolution { SameAsWindow = 0, Custom = 1, FullHd = 2 };

// Window state as one JSON document, as the output windows keep it.
class WindowState : public ComplexObservable {
  public:
    json toJson() const override { return state; }
    void fromJson(const json& document) override { state = document; }

    // An array holding one object, {"x":0}; the tests check whether a load replaced it.
    json state = json::array({{{"x", 0}}});
};

class PreferencesManagerTest : public ::testing::Test {
  protected:
    std::filesystem::path settingsFile() const { return folder / "Lumatrope.cfg"; }

    // What a fresh reader finds in the settings file on disk.
    std::optional<std::string> stored(const std::string& key) const {
        juce::PropertiesFile file(juce::File(toJuceString(settingsFile())), juce::PropertiesFile::Options());
        // containsKey lets the helper tell an absent key apart from an empty value.
        if (!file.containsKey(key))
            return std::nullopt;
        return file.getValue(key).toStdString();
    }

    void store(const std::map<std::string, std::string>& values) const {
        juce::PropertiesFile file(juce::File(toJuceString(settingsFile())), juce::PropertiesFile::Options());
        for (const auto& [key, text] : values)
            file.setValue(key, juce::String(text));
        // A fatal assertion in a helper returns only from the helper, not from the calling test.
        ASSERT_TRUE(file.save());
    }

    std::unique_ptr<PreferencesManager> open(const json& defaults = json::object()) const {
        // The defaults are given once, at construction; the settings file goes in the test's
        // temporary folder.
        return std::make_unique<PreferencesManager>("Lumatrope", defaults, folder.path());
    }

    testing::MessageLoop loop;
    testing::TemporaryFolder folder;
};

TEST_F(PreferencesManagerTest, StoresValuesAsText) {
    // Strings are stored bare, booleans as 1 and 0, numbers as written, and anything else as
    // compact JSON; nlohmann's default object keeps its keys sorted, so "a" comes before "b".
    EXPECT_EQ(PreferencesManager::jsonToString("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(PreferencesManager::jsonToString(true), "1");
    EXPECT_EQ(PreferencesManager::jsonToString(false), "0");
    EXPECT_EQ(PreferencesManager::jsonToString(60), "60");
    EXPECT_EQ(PreferencesManager::jsonToString(0.5), "0.5");
    EXPECT_EQ(PreferencesManager::jsonToString(nullptr), "null");
    EXPECT_EQ(PreferencesManager::jsonToString(json::parse(R"({"b": [1, 2], "a": "é"})")),
              R"({"a":"é","b":[1,2]})");
}

TEST_F(PreferencesManagerTest, FirstStartWritesEveryDefaultInSortedOrderWithinTheSaveDelay) {
    const auto manager = open({{"networkAddress", "127.0.0.1"},
                               {"sameAsWindow", true},
                               {"checkerboardBackground", false},
                               {"targetFrameRate", 60},
                               {"resolutionOption", "sameAsWindow"},
                               {"layout", {{"a", 1}}}});
    // The first save comes only after a delay, so the loop runs until the file appears.
    ASSERT_TRUE(loop.runUntil([&] { return std::filesystem::exists(settingsFile()); }));

    EXPECT_EQ(stored("networkAddress"), "127.0.0.1");
    EXPECT_EQ(stored("sameAsWindow"), "1");
    EXPECT_EQ(stored("checkerboardBackground"), "0");
    EXPECT_EQ(stored("targetFrameRate"), "60");
    EXPECT_EQ(stored("resolutionOption"), "sameAsWindow");
    EXPECT_EQ(stored("layout"), R"({"a":1})");

    std::ifstream file(settingsFile());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_LT(text.find("checkerboardBackground"), text.find("layout"));
    EXPECT_LT(text.find("resolutionOption"), text.find("sameAsWindow"));
    EXPECT_LT(text.find("sameAsWindow"), text.find("targetFrameRate"));
}

TEST_F(PreferencesManagerTest, ALaterStartKeepsStoredValuesAndAddsNewDefaults) {
    store({{"targetFrameRate", "30"}, {"networkAddress", "10.0.0.2"}});
    // The manager is destroyed at once; stored values win over defaults, and only the new key
    // showStatusFps is written with its default.
    open({{"targetFrameRate", 60}, {"networkAddress", "127.0.0.1"}, {"showStatusFps", false}}).reset();

    EXPECT_EQ(stored("targetFrameRate"), "30");
    EXPECT_EQ(stored("networkAddress"), "10.0.0.2");
    EXPECT_EQ(stored("showStatusFps"), "0");
}

TEST_F(PreferencesManagerTest, MergesStoredObjectsOntoObjectDefaults) {
    store({{"layout", R"({"a":null,"c":3})"}, {"order", "5"}, {"broken", "{oops"}});
    open({{"layout", {{"a", 1}, {"b", 2}}}, {"order", json::array({1, 2})}, {"broken", {{"a", 1}}}}).reset();

    // A stored object is merged onto an object default: {"a":1,"b":2} under {"a":null,"c":3} gives
    // {"b":2,"c":3}, with a dropped because it is null. A stored 5 over an array default and text
    // that is not JSON are both kept as stored.
    EXPECT_EQ(stored("layout"), R"({"b":2,"c":3})");
    EXPECT_EQ(stored("order"), "5");
    EXPECT_EQ(stored("broken"), "{oops");
}

TEST_F(PreferencesManagerTest, PersistLoadsTheStoredValueAndAlwaysNotifies) {
    store({{"manualRenderHeight", "720"},
           {"garbled", "abc"},
           {"connectToRemoteIp", "1"},
           {"showStatusFps", "0"},
           {"networkAddress", "10.0.0.2"},
           {"resolutionOption", "2"}});
    ObservableValue<int> height(720);
    ObservableValue<int> garbled(5);
    ObservableValue<int> absent(7);
    ObservableValue<bool> remote(false);
    ObservableValue<bool> fps(true);
    ObservableValue<std::string> address("127.0.0.1");
    ObservableValue<Resolution> resolution(Resolution::SameAsWindow);
    const auto manager = open();

    int changes = 0;
    height.addObserver(
        [&](Observable*, ObservableEvent event) { changes += event == ObservableEvent::Changed; });
    // The stored 720 equals the current value, yet persist() still sends one Changed.
    manager->persist("manualRenderHeight", height);
    EXPECT_EQ(height.value, 720);
    EXPECT_EQ(changes, 1);

    manager->persist("garbled", garbled);
    manager->persist("absent", absent);
    manager->persist("connectToRemoteIp", remote);
    manager->persist("showStatusFps", fps);
    manager->persist("networkAddress", address);
    manager->persist("resolutionOption", resolution);
    // Text that is not a number gives 0 rather than keeping 5, while an absent key keeps the
    // observable's own 7; "1" and "0" become booleans, and "2" selects FullHd.
    EXPECT_EQ(garbled.value, 0);
    EXPECT_EQ(absent.value, 7);
    EXPECT_TRUE(remote.value);
    EXPECT_FALSE(fps.value);
    EXPECT_EQ(address.value, "10.0.0.2");
    EXPECT_EQ(resolution.value, Resolution::FullHd);
}

TEST_F(PreferencesManagerTest, EveryChangeIsSavedAtOnce) {
    ObservableValue<bool> statusItem;
    const auto manager = open({{"showStatusItem", true}});
    manager->persist("showStatusItem", statusItem);

    statusItem.value = false;
    statusItem.notify();
    // Read right after notify() without running the loop, so this save happens during the call.
    EXPECT_EQ(stored("showStatusItem"), "0");

    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Setting the file's write time an hour back shows whether a second notify with the same value
    // rewrites the file.
    std::filesystem::last_write_time(settingsFile(), before);
    statusItem.notify();
    EXPECT_EQ(std::filesystem::last_write_time(settingsFile()), before)
        << "an unchanged value is not written";
}

TEST_F(PreferencesManagerTest, AfterDestructionNothingIsWritten) {
    ObservableValue<int> rate(60);
    auto manager = open({{"targetFrameRate", 60}});
    manager->persist("targetFrameRate", rate);
    // Persisting the same pair twice must still leave no observer behind once the manager is gone,
    // so 25 is never written.
    manager->persist("targetFrameRate", rate);
    manager.reset();

    rate.value = 25;
    rate.notify();
    EXPECT_EQ(stored("targetFrameRate"), "60");
}

TEST_F(PreferencesManagerTest, WindowStateIsLoadedAndKeptWhenAbsentOrUnreadable) {
    std::vector<ConsoleMessage> warnings;
    const auto listener =
        Console::addMessageListener([&](const ConsoleMessage& m) { warnings.push_back(m); });
    {
        WindowState windows;
        // The temporary manager is destroyed at the end of this statement; with no stored value,
        // the object keeps its default.
        open()->persist("windows", windows);
        EXPECT_EQ(windows.state, json::array({{{"x", 0}}})) << "absent";
    }
    store({{"windows", R"([{"x":1},{"x":2}])"}});
    {
        WindowState windows;
        const auto manager = open();
        manager->persist("windows", windows);
        EXPECT_EQ(windows.state, json::parse(R"([{"x":1},{"x":2}])"));
        EXPECT_EQ(stored("windows"), R"([{"x":1},{"x":2}])");
    }
    // Text that is not valid JSON: the object keeps its default, and a warning naming the key is
    // posted.
    store({{"windows", "[{\"x\":"}});
    {
        WindowState windows;
        EXPECT_NO_THROW(open()->persist("windows", windows));
        EXPECT_EQ(windows.state, json::array({{{"x", 0}}})) << "unreadable";
    }
    // The warning arrives only through the message loop.
    ASSERT_TRUE(loop.runUntil([&] { return !warnings.empty(); }));
    EXPECT_EQ(warnings.front().level, 1);
    EXPECT_NE(warnings.front().text.find("\"windows\""), std::string::npos);
    Console::removeMessageListener(listener);
}

TEST_F(PreferencesManagerTest, AFailedSaveIsReported) {
    auto log = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    // Sends the log to a ring buffer so that its last lines can be read back.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", log));
    // A plain file stands where the settings folder should be, so every save has to fail.
    std::ofstream(folder / "file") << "not a folder";
    {
        ObservableValue<int> rate;
        PreferencesManager manager("Lumatrope", {{"targetFrameRate", 60}}, folder / "file");
        manager.persist("targetFrameRate", rate);
    }
    // The lines are taken before logging::shutdown() ends this logger setup.
    const auto lines = log->last_formatted();
    logging::shutdown();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("could not be saved"), std::string::npos) << lines.back();
}

// The contents of every file in the settings folder whose name ends with the suffix.
std::multiset<std::string> contentsOfFilesEndingWith(const std::filesystem::path& folder,
                                                     const std::string& suffix) {
    std::multiset<std::string> contents;
    // Matched on content, not name, since the names of kept-aside files are not fixed here.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.ends_with(suffix)) {
            std::ifstream file(entry.path(), std::ios::binary);
            contents.insert({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
        }
    }
    return contents;
}

TEST_F(PreferencesManagerTest, EveryUnreadableSettingsFileIsKeptAside) {
    const std::string first = "\x01\x02 not a settings file", second = "<not even xml";
    // Each run finds a file it cannot read, keeps it aside and writes the defaults; two runs leave
    // two copies, each holding the original bytes.
    for (const auto& text : {first, second}) {
        std::ofstream(settingsFile(), std::ios::binary) << text;
        open({{"targetFrameRate", 60}}).reset();
        EXPECT_EQ(stored("targetFrameRate"), "60");
    }
    EXPECT_EQ(contentsOfFilesEndingWith(folder.path(), ".unreadable"),
              (std::multiset<std::string>{first, second}));
}

// Files may grow no larger than the limit while the object lives (the settings written
// afterwards stay below it, the unreadable file's copy does not).
class FileSizeLimit {
  public:
    // Lowers only the soft limit; SIGXFSZ is ignored so that writing past the limit makes the
    // write fail instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // Restores both the limit and the signal handler, so later tests can write freely.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

  private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(PreferencesManagerTest, AnUnreadableFileThatCannotBeCopiedIsNeverSavedOver) {
    // A 64 KiB unreadable file cannot be copied under the 16 KiB limit, while the small new
    // settings still could be saved; the manager must then leave the original untouched.
    const std::string unreadable(64 * 1024, '\x01');
    std::ofstream(settingsFile(), std::ios::binary) << unreadable;
    {
        FileSizeLimit limit(16 * 1024);
        ObservableValue<int> rate(60);
        const auto manager = open({{"targetFrameRate", 60}});
        manager->persist("targetFrameRate", rate);
        rate.value = 30;
        rate.notify();
    }
    // Lets any queued save run before the file is checked.
    loop.runPending();
    std::ifstream file(settingsFile(), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(file), {}) == unreadable)
        << "the file was saved over";
    EXPECT_TRUE(contentsOfFilesEndingWith(folder.path(), ".unreadable").empty()) << "no partial copy is left";
}

// The text of a setting in each settings file kept aside.
std::multiset<std::string> keptTextsOf(const std::filesystem::path& folder, const std::string& key) {
    std::multiset<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".unreadable") {
            // Each kept copy is read as a properties file; a copy without the key adds an empty
            // text.
            juce::PropertiesFile kept(juce::File(toJuceString(entry.path())),
                                      juce::PropertiesFile::Options());
            texts.insert(kept.getValue(key).toStdString());
        }
    return texts;
}

TEST_F(PreferencesManagerTest, AnUnreadableSettingIsKeptAsideBeforeItIsSavedOver) {
    const std::string damaged = R"([{"x":1},{"x":2},{"x":)", alsoDamaged = "{oops";
    // Both settings are unreadable JSON; windows is later changed and saved, and monitors is only
    // notified with its default.
    store({{"windows", damaged}, {"monitors", alsoDamaged}});
    std::vector<ConsoleMessage> warnings;
    const auto listener =
        Console::addMessageListener([&](const ConsoleMessage& m) { warnings.push_back(m); });
    {
        WindowState windows, monitors;
        const auto manager = open();
        manager->persist("windows", windows);
        manager->persist("monitors", monitors);
        windows.state = json::array({{{"x", 5}}});
        windows.notify();
        monitors.notify();
    }
    EXPECT_EQ(stored("windows"), R"([{"x":5}])");
    EXPECT_EQ(keptTextsOf(folder.path(), "windows"), std::multiset<std::string>{damaged}) << "one copy a run";
    // Both sets have one element and a copy without a key would add an empty text, so a single
    // kept copy of the whole file holds both damaged settings.
    EXPECT_EQ(keptTextsOf(folder.path(), "monitors"), std::multiset<std::string>{alsoDamaged});
    // At least two warnings; the first names the windows key and the ".unreadable" copy.
    ASSERT_TRUE(loop.runUntil([&] { return warnings.size() >= 2; }));
    EXPECT_NE(warnings.front().text.find("\"windows\""), std::string::npos) << warnings.front().text;
    EXPECT_NE(warnings.front().text.find(".unreadable"), std::string::npos) << warnings.front().text;
    Console::removeMessageListener(listener);
}

TEST_F(PreferencesManagerTest, AFileWithAnUnreadableSettingThatCannotBeCopiedIsNeverSavedOver) {
    // The damaged value alone is over 64 KiB, so no copy of the file fits under the 16 KiB limit
    // and the setting must not be overwritten.
    const std::string damaged = "[" + std::string(64 * 1024, '1');
    store({{"windows", damaged}});
    {
        FileSizeLimit limit(16 * 1024);
        WindowState windows;
        const auto manager = open();
        manager->persist("windows", windows);
        windows.notify();
    }
    loop.runPending();
    EXPECT_EQ(stored("windows"), damaged);
    EXPECT_TRUE(contentsOfFilesEndingWith(folder.path(), ".unreadable").empty()) << "no partial copy is left";
}

// A save writes a temporary copy beside the settings file and then moves it over the
// file; a program killed in between leaves the copy behind.
TEST_F(PreferencesManagerTest, TemporaryCopiesLeftByAnInterruptedSaveAreRemovedAtStartUp) {
    store({{"targetFrameRate", "30"}});
    // The left-over names all read "Lumatrope_temp", then hex digits, then ".cfg", once with "_2"
    // added. "Lumatrope_template.cfg" begins and ends the same way but has "late" where the digits
    // go, so it must stay, like the other prefix, the ".txt" name and the kept-aside copy.
    const std::vector<std::string> leftOver = {"Lumatrope_temp1a2b3c4d.cfg", "Lumatrope_tempffffff01.cfg",
                                               "Lumatrope_temp1a2b3c4d_2.cfg"};
    const std::vector<std::string> kept = {"Lumatrope.cfg", "Lumatrope_template.cfg",
                                           "Other_temp1a2b3c4d.cfg", "Lumatrope_temp1a2b.txt",
                                           "Lumatrope.cfg.20261213-101010.unreadable"};
    for (const auto& name : leftOver)
        std::ofstream(folder / name) << "<PROPERTIES/>";
    for (const auto& name : kept)
        if (!std::filesystem::exists(folder / name))
            std::ofstream(folder / name) << "kept";

    open({{"targetFrameRate", 60}}).reset();
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>(kept.begin(), kept.end()));
    // The stored value survives the clean-up and wins over the default 60.
    EXPECT_EQ(stored("targetFrameRate"), "30");
}

} // namespace
} // namespace quenlark::foundation
