/*
 * Tests MainWindow's saved state through FakeWindow, which has no real window. toJson writes the
 * options compactly and leaves out fullscreen. fromJson sets each member in turn, and the window
 * notifies its own observers for each. applyJson either takes nothing from malformed state or
 * takes everything except a rect that names no usable place, and in both cases it logs why.
 */
#include "tests/app/windows/FakeWindow.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using foundation::Observable;
using foundation::ObservableEvent;
using testing::FakeWindow;

TEST(MainWindowTest, JsonIsCompactAlphabeticalAndLeavesFullScreenOut) {
    FakeWindow window;
    // Fullscreen is set so the test can show that it is left out of the JSON.
    window.fullscreen.value = true;
    window.rect.value = "10 20 300 200";
    window.linkFader.value = true;
    EXPECT_EQ(window.toJson().dump(),
              R"({"alwaysOnTop":false,"border":true,"linkFader":true,"rect":"10 20 300 200"})");
}

TEST(MainWindowTest, FromJsonAssignsEveryMemberInOrderAndNotifiesTheWindowForEach) {
    FakeWindow window;
    std::vector<std::string> order;
    // Makes an observer that records the given name each time a Changed event arrives.
    auto record = [&order](const std::string& name) {
        return [&order, name](Observable*, ObservableEvent event) {
            if (event == ObservableEvent::Changed)
                order.push_back(name);
        };
    };
    window.rect.addObserver(record("rect"));
    window.alwaysOnTop.addObserver(record("alwaysOnTop"));
    window.border.addObserver(record("border"));
    window.linkFader.addObserver(record("linkFader"));
    window.addObserver(record("window"));

    window.fromJson({{"rect", "1 2 3 4"}, {"alwaysOnTop", true}, {"border", false}, {"linkFader", true}});
    // The window's own observer on each member was attached first.
    EXPECT_EQ(order, (std::vector<std::string>{"window", "rect", "window", "alwaysOnTop", "window", "border",
                                               "window", "linkFader"}));
    EXPECT_EQ(window.rect.value, "1 2 3 4");
    EXPECT_TRUE(window.alwaysOnTop.value);
    EXPECT_FALSE(window.border.value);
    EXPECT_TRUE(window.linkFader.value);
}

TEST(MainWindowTest, UnusableStateIsLoggedAndChangesNothing) {
    const nlohmann::json complete{
        {"rect", "5 5 50 50"}, {"alwaysOnTop", true}, {"border", false}, {"linkFader", true}};
    auto without = [&complete](const char* member) {
        auto state = complete;
        state.erase(member);
        return state;
    };
    auto with = [&complete](const char* member, nlohmann::json value) {
        auto state = complete;
        state[member] = std::move(value);
        return state;
    };
    // The states cover the wrong top-level shape (array, string, null), missing members and
    // members of the wrong JSON type, including 1 where a boolean is expected.
    const std::vector<nlohmann::json> states{nlohmann::json::array({complete}),
                                             "5 5 50 50",
                                             nullptr,
                                             without("rect"),
                                             without("linkFader"),
                                             with("rect", 5),
                                             with("border", "yes"),
                                             with("alwaysOnTop", 1)};
    for (const auto& state : states) {
        SCOPED_TRACE(state.dump());
        FakeWindow window;
        window.rect.value = "1 1 10 10";
        int notifications = 0;
        window.addObserver([&notifications](Observable*, ObservableEvent event) {
            notifications += event == ObservableEvent::Changed ? 1 : 0;
        });
        testing::LogCapture log;

        // All or nothing: the valid members in these states are not taken either.
        EXPECT_EQ(window.applyJson(state), MainWindow::StateTaken::nothing);
        EXPECT_EQ(
            window.toJson(),
            (nlohmann::json{
                {"rect", "1 1 10 10"}, {"alwaysOnTop", false}, {"border", true}, {"linkFader", false}}));
        // No notification fires, so observers never see a half-applied state.
        EXPECT_EQ(notifications, 0);
        // rfind from 0 tests for a prefix: the log must start with the JSON library's exception
        // text.
        EXPECT_EQ(log.text().rfind("Could not set MainWindow from JSON: [json.exception.", 0), 0u)
            << log.text();
    }
}

// The options do not depend on the place: a window keeps them wherever it stands.
TEST(MainWindowTest, ARectNamingNoPlaceAWindowCanHaveIsRefusedAndTheOptionsAreTaken) {
    // The rects are empty, zero in height, wrongly punctuated, not numeric and too wide.
    for (const char* rect : {"", "100 100 640 0", "100 100, 640", "x y 640 480", "0 0 32768 480"}) {
        SCOPED_TRACE(rect);
        FakeWindow window;
        window.rect.value = "1 1 10 10";
        testing::LogCapture log;
        EXPECT_EQ(
            window.applyJson({{"rect", rect}, {"alwaysOnTop", true}, {"border", false}, {"linkFader", true}}),
            MainWindow::StateTaken::allButTheRect);
        EXPECT_EQ(window.toJson(),
                  (nlohmann::json{
                      {"rect", "1 1 10 10"}, {"alwaysOnTop", true}, {"border", false}, {"linkFader", true}}));
        // The refused rect is quoted in the message, which is logged exactly once.
        EXPECT_EQ(log.count("Could not set MainWindow from JSON: the rect \"" + std::string(rect) +
                            "\" names no place a window can have"),
                  1)
            << log.text();
    }
}

} // namespace
} // namespace quenlark::lumatrope
