#include "app/windows/WindowManager.h"
#include "foundation/settings/PreferencesManager.h"
#include "tests/app/windows/FakeWindow.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using foundation::Observable;
using foundation::ObservableEvent;
using testing::FakeWindowFactory;

const nlohmann::json savedState{
    {"alwaysOnTop", false}, {"border", false}, {"linkFader", true}, {"rect", "300 200 800 600"}};

nlohmann::json defaultState() {
    return WindowManager::defaultWindowState();
}

class WindowManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager.addObserver([this](Observable*, ObservableEvent event) {
            if (event == ObservableEvent::Changed)
                announced.push_back(manager.toJson().dump());
        });
    }

    void setCount(int count) {
        manager.numberOfWindows.value = count;
        manager.numberOfWindows.notify();
    }

    FakeWindowFactory windows;
    WindowManager manager{windows.factory()};
    // Every JSON text the manager announced, as the settings would store it.
    std::vector<std::string> announced;
};

TEST_F(WindowManagerTest, SavedStateGoesToItsWindowAndTheOthersGetTheDefault) {
    manager.setJson(nlohmann::json::array({savedState}));
    setCount(3);

    ASSERT_EQ(windows.made.size(), 3u);
    EXPECT_EQ(windows.made[0]->toJson(), savedState);
    EXPECT_EQ(windows.made[1]->toJson(), defaultState());
    EXPECT_EQ(windows.made[2]->toJson(), defaultState());
    const auto all = nlohmann::json::array({savedState, defaultState(), defaultState()});
    EXPECT_EQ(manager.toJson(), all);
    // Announced once the windows are set up: the saved states were never replaced by a
    // shorter list on the way.
    EXPECT_EQ(announced, (std::vector<std::string>{nlohmann::json::array({savedState}).dump(), all.dump()}));
    EXPECT_EQ(defaultState()["rect"], "100 100, 640 480");

    windows.made[2]->alwaysOnTop.value = false;
    windows.made[2]->alwaysOnTop.notify();
    EXPECT_EQ(manager.toJson()[2]["alwaysOnTop"], false);
    EXPECT_EQ(announced.size(), 3u);
}

TEST_F(WindowManagerTest, AnythingButAnArrayGivesEveryWindowTheDefault) {
    for (const auto& json : {nlohmann::json::object({{"0", savedState}}), nlohmann::json("[]"),
                             nlohmann::json(3), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(json.dump());
        manager.setJson(nlohmann::json::array({savedState}));
        manager.setJson(json);
        setCount(2);
        EXPECT_EQ(manager.toJson(), nlohmann::json::array({defaultState(), defaultState()}));
        setCount(0);
    }
}

// The entry is logged and the window opens where a first run puts it, instead of staying
// unplaced with an empty geometry.
TEST_F(WindowManagerTest, UnusableSavedEntryIsLoggedAndItsWindowTakesTheDefault) {
    manager.setJson(nlohmann::json::array({{{"rect", 12}}, savedState}));
    testing::LogCapture log;
    setCount(2);
    EXPECT_EQ(log.count("Could not set MainWindow from JSON: [json.exception.type_error.302] type must be "
                        "string, but is number"),
              1)
        << log.text();
    EXPECT_EQ(manager.toJson(), nlohmann::json::array({defaultState(), savedState}));
}

// A window saved with no area would come back without a picture, run after run; one
// beyond what X11 can place cannot be opened there. Its options stay its own.
TEST_F(WindowManagerTest, ASavedRectNoWindowCanHaveGivesThePlaceOfAFirstRunAndKeepsTheOptions) {
    for (const char* rect : {"300 200 800 0", "0 0 32768 1080", "-32769 0 640 480"}) {
        SCOPED_TRACE(rect);
        nlohmann::json refused = savedState;
        refused["rect"] = rect;
        manager.setJson(nlohmann::json::array({refused, savedState}));
        testing::LogCapture log;
        setCount(2);
        nlohmann::json placedByDefault = savedState;
        placedByDefault["rect"] = defaultState()["rect"];
        EXPECT_EQ(manager.toJson(), nlohmann::json::array({placedByDefault, savedState}));
        setCount(0);
    }
}

// A video wall wider than the largest frame buffer is still a place X11 can give.
TEST_F(WindowManagerTest, AWindowSavedWiderThanAFrameBufferOpensThere) {
    nlohmann::json wall = savedState;
    wall["rect"] = "0 0 23040 1080";
    manager.setJson(nlohmann::json::array({wall}));
    setCount(1);
    EXPECT_EQ(manager.toJson(), nlohmann::json::array({wall}));
}

// A count above the most, or one lowered for a while, must not cost the windows beyond it
// what was saved for them.
TEST_F(WindowManagerTest, StatesSavedForWindowsNotOpenAreKept) {
    auto stored = nlohmann::json::array();
    for (int index = 0; index < WindowManager::maxWindows + 3; ++index) {
        nlohmann::json state = savedState;
        state["rect"] = std::to_string(index) + " 20 800 600";
        stored.push_back(state);
    }
    stored.push_back({{"rect", 12}}); // kept as it stands, though no window could take it
    manager.setJson(stored);
    testing::LogCapture log;
    setCount(static_cast<int>(stored.size()));
    ASSERT_EQ(manager.getWindows().size(), static_cast<std::size_t>(WindowManager::maxWindows));
    EXPECT_EQ(nlohmann::json::parse(announced.back()), stored);

    windows.made[0]->border.value = true;
    windows.made[0]->border.notify();
    auto changed = stored;
    changed[0]["border"] = true;
    EXPECT_EQ(nlohmann::json::parse(announced.back()), changed);

    // A window closed keeps its last state for the window opened later in its place.
    windows.made[2]->linkFader.value = false;
    windows.made[2]->linkFader.notify();
    changed[2]["linkFader"] = false;
    setCount(2);
    EXPECT_EQ(manager.toJson(), changed);
    setCount(3);
    EXPECT_EQ(manager.getWindows()[2]->toJson(), changed[2]);
    EXPECT_EQ(manager.toJson(), changed);
}

// Each window costs an X window, a GL surface and a frame buffer.
TEST_F(WindowManagerTest, AHandEditedCountAboveTheMostIsClampedAndLogged) {
    testing::LogCapture log;
    setCount(100000);
    EXPECT_EQ(manager.getWindows().size(), static_cast<std::size_t>(WindowManager::maxWindows));
    EXPECT_EQ(log.count("\"numberOfWindows\" is 100000: opening the most there may be, 16"), 1) << log.text();
    const auto logged = log.text();
    setCount(WindowManager::maxWindows);
    EXPECT_EQ(log.text(), logged);
}

TEST_F(WindowManagerTest, NegativeCountMeansNoWindowAndRemovedWindowsAreNoLongerHeard) {
    setCount(2);
    const auto second = windows.made[1];
    setCount(-2);
    EXPECT_TRUE(manager.getWindows().empty());
    EXPECT_EQ(manager.getFirstWindow(), nullptr);
    EXPECT_EQ(second.use_count(), 2); // this test and the factory's list: the manager let go

    const auto announcedBefore = announced.size();
    second->border.value = false;
    second->border.notify();
    EXPECT_EQ(announced.size(), announcedBefore);
}

TEST_F(WindowManagerTest, LaterWindowsTakeTheStatesOfTheirPlaces) {
    manager.setJson(nlohmann::json::array({defaultState(), savedState}));
    setCount(1);
    setCount(2);
    EXPECT_EQ(windows.made[1]->toJson(), savedState);
}

// The settings store saves the manager's JSON whenever it notifies; with no window yet
// (none wanted, or the first one failing) the saved geometry is what it keeps.
TEST(WindowManagerSettingsTest, StoredWindowsSurviveNoWindowsAndAFailedSetUp) {
    foundation::testing::MessageLoop loop; // the settings file's timers
    const nlohmann::json stored = nlohmann::json::array({savedState, savedState});
    for (const int failAt : {-1, 0, 1}) {
        for (const int count : {0, 2}) {
            if (count == 0 && failAt >= 0)
                continue;
            SCOPED_TRACE("count " + std::to_string(count) + ", window failing " + std::to_string(failAt));
            foundation::testing::TemporaryFolder folder;
            { foundation::PreferencesManager settings("Lumatrope", {{"windows", stored}}, folder.path()); }
            FakeWindowFactory windows;
            windows.failAt = failAt;
            WindowManager manager(windows.factory());
            foundation::PreferencesManager settings("Lumatrope", nlohmann::json::object(), folder.path());
            settings.persist("windows", manager);
            EXPECT_EQ(settings.loadJson("windows", nullptr), stored);

            manager.numberOfWindows.value = count;
            if (failAt >= 0) {
                EXPECT_THROW(settings.persist("numberOfWindows", manager.numberOfWindows),
                             std::runtime_error);
                EXPECT_EQ(settings.loadJson("windows", nullptr), stored);
            } else {
                settings.persist("numberOfWindows", manager.numberOfWindows);
                EXPECT_EQ(settings.loadJson("windows", nullptr), stored);
                EXPECT_EQ(static_cast<int>(manager.getWindows().size()), count);
            }
        }
    }
}

// A hand-edited count above the most: the first save after start keeps the places of the
// windows that were not opened.
TEST(WindowManagerSettingsTest, TheFirstSaveKeepsTheStatesOfWindowsAboveTheMost) {
    foundation::testing::MessageLoop loop; // the settings file's timers
    foundation::testing::TemporaryFolder folder;
    auto stored = nlohmann::json::array();
    for (int index = 0; index < WindowManager::maxWindows + 2; ++index) {
        nlohmann::json state = savedState;
        state["rect"] = std::to_string(index * 100) + " 200 800 600";
        stored.push_back(state);
    }
    { foundation::PreferencesManager settings("Lumatrope", {{"windows", stored}}, folder.path()); }
    FakeWindowFactory windows;
    WindowManager manager(windows.factory());
    foundation::PreferencesManager settings("Lumatrope", nlohmann::json::object(), folder.path());
    settings.persist("windows", manager);
    manager.numberOfWindows.value = static_cast<int>(stored.size());
    settings.persist("numberOfWindows", manager.numberOfWindows);

    windows.made[0]->rect.value = "0 0 640 480";
    windows.made[0]->rect.notify();
    stored[0]["rect"] = "0 0 640 480";
    EXPECT_EQ(settings.loadJson("windows", nullptr), stored);
}

} // namespace
} // namespace quenlark::lumatrope
