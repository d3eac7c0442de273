#include "app/windows/MainWindowX11.h"
#include "app/windows/OutputGraphics.h"
#include "app/windows/WindowManager.h"
#include "tests/app/windows/DesktopWithWindowManager.h"
#include "tests/platform/gl/RecordingErrorReporter.h"
#include "tests/platform/gl/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace quenlark::lumatrope {
namespace {

// The application's side of a window, which draws nothing.
class QuietHost : public OutputWindowHost {
  public:
    void update() override {}
    void render(glm::ivec2) override {}
    void draw(std::shared_ptr<Fbo>) override {}
    foundation::ObservableValue<int>& getTargetFrameRate() override { return targetFrameRate; }
    foundation::ObservableValue<float>& getAverageFps() override { return averageFps; }
    foundation::ObservableValue<bool>& getShowStatusFps() override { return showStatusFps; }
    foundation::Connection& getConnection() override { return connection; }
    juce::ApplicationCommandTarget* getApplicationCommandTarget() override { return nullptr; }

    foundation::Connection connection;
    foundation::ObservableValue<int> targetFrameRate{60};
    foundation::ObservableValue<float> averageFps{0.0f};
    foundation::ObservableValue<bool> showStatusFps{false};
};

// Output windows on an X server of their own with a window manager that frames them, as
// on a user's desktop.
class WindowPlacementTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        desktop = new testing::DesktopWithWindowManager();
        if (!desktop->isRunning())
            return;
        platform::gl::ignoreXErrors();
        juceGui = new juce::ScopedJuceInitialiser_GUI();
        graphics = new OutputGraphics(std::make_shared<platform::gl::RecordingErrorReporter>());
        host = new QuietHost();
    }

    static void TearDownTestSuite() {
        delete host;
        delete graphics;
        delete juceGui;
        delete desktop; // after every connection to its server is closed
        host = nullptr;
        graphics = nullptr;
        juceGui = nullptr;
        desktop = nullptr;
    }

    void SetUp() override {
        if (!desktop->isRunning())
            GTEST_SKIP() << "No X server with a window manager for the placement tests: "
                         << desktop->whyNotRunning();
    }

    // A run of the program with these saved window states, once the window manager has
    // framed its window.
    static std::unique_ptr<WindowManager> openWindow(const nlohmann::json& saved) {
        auto manager = std::make_unique<WindowManager>(makeOutputWindowFactory(*host, *graphics));
        manager->setJson(saved);
        manager->numberOfWindows.value = 1;
        manager->numberOfWindows.notify();
        desktop->waitForWindowManager();
        return manager;
    }

    // Where the picture (the toolkit's window, inside the frame) is on the screen, as "x y".
    static std::string picturePosition(MainWindowX11& window) {
        int x = 0, y = 0;
        desktop->screenPositionOf(reinterpret_cast<unsigned long>(window.getPeer()->getNativeHandle()), x, y);
        return std::to_string(x) + " " + std::to_string(y);
    }

    // The window's place once it has settled there: the window manager may move it a few
    // times after it is framed. The place it is at when that takes too long.
    static std::string settledPicturePosition(MainWindowX11& window, const std::string& expected) {
        platform::gl::pumpMessagesUntil([&] { return picturePosition(window) == expected; });
        return picturePosition(window);
    }

    // The saved rect once the window has saved where it settled.
    static std::string settledRect(MainWindowX11& window, const std::string& expected) {
        platform::gl::pumpMessagesUntil([&] { return window.rect.value == expected; });
        return window.rect.value;
    }

    static int titleBarHeight(MainWindowX11& window) {
        const auto frame = window.getPeer()->getFrameSizeIfPresent();
        return frame ? frame->getTop() : 0;
    }

    static inline testing::DesktopWithWindowManager* desktop = nullptr;
    static inline juce::ScopedJuceInitialiser_GUI* juceGui = nullptr;
    static inline OutputGraphics* graphics = nullptr;
    static inline QuietHost* host = nullptr;
};

nlohmann::json savedState(const std::string& rect, bool alwaysOnTop) {
    return nlohmann::json::array(
        {{{"alwaysOnTop", alwaysOnTop}, {"border", true}, {"linkFader", false}, {"rect", rect}}});
}

TEST_F(WindowPlacementTest, WindowOpensWhereItWasClosedRunAfterRun) {
    for (const bool alwaysOnTop : {true, false}) {
        nlohmann::json saved = savedState("200 150 640 480", alwaysOnTop);
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(::testing::Message() << "always on top " << alwaysOnTop << ", run " << run);
            auto manager = openWindow(saved);
            auto& window = dynamic_cast<MainWindowX11&>(*manager->getWindows().at(0));
            ASSERT_GT(titleBarHeight(window), 0) << "the window manager gave the window no title bar";
            EXPECT_EQ(settledPicturePosition(window, "200 150"), "200 150");
            EXPECT_EQ(settledRect(window, "200 150 640 480"), "200 150 640 480");
            saved = manager->toJson();
        }
    }
}

// On a busy desktop the window manager may frame the window seconds after it was asked to
// show: it still lands where it was closed, and that place is what is saved.
TEST_F(WindowPlacementTest, AWindowFramedLateStillOpensWhereItWasClosed) {
    desktop->pauseWindowManager();
    auto manager = std::make_unique<WindowManager>(makeOutputWindowFactory(*host, *graphics));
    manager->setJson(savedState("200 150 640 480", false));
    manager->numberOfWindows.value = 1;
    manager->numberOfWindows.notify();
    platform::gl::pumpMessages(4000); // the window manager held up for four seconds
    desktop->resumeWindowManager();
    desktop->waitForWindowManager();
    auto& window = dynamic_cast<MainWindowX11&>(*manager->getWindows().at(0));
    ASSERT_GT(titleBarHeight(window), 0) << "the window manager gave the window no title bar";
    EXPECT_EQ(settledPicturePosition(window, "200 150"), "200 150");
    EXPECT_EQ(settledRect(window, "200 150 640 480"), "200 150 640 480");
}

// Each switch makes the toolkit put the window into a new X window, which the window
// manager frames anew.
TEST_F(WindowPlacementTest, WindowKeepsItsPlaceWhenAlwaysOnTopOrFullScreenIsSwitched) {
    auto manager = openWindow(savedState("300 200 640 480", true));
    auto& window = dynamic_cast<MainWindowX11&>(*manager->getWindows().at(0));
    ASSERT_GT(titleBarHeight(window), 0) << "the window manager gave the window no title bar";
    const auto switchAndWait = [&window](foundation::ObservableValue<bool>& option) {
        option.value = !option.value;
        option.notify();
        desktop->waitForWindowManager();
    };

    for (const char* step : {"always on top off", "always on top on"}) {
        SCOPED_TRACE(step);
        switchAndWait(window.alwaysOnTop);
        EXPECT_EQ(settledPicturePosition(window, "300 200"), "300 200");
        EXPECT_EQ(settledRect(window, "300 200 640 480"), "300 200 640 480");
    }
    switchAndWait(window.MainWindow::fullscreen);
    EXPECT_EQ(settledPicturePosition(window, "0 0"), "0 0");
    switchAndWait(window.MainWindow::fullscreen);
    EXPECT_EQ(settledPicturePosition(window, "300 200"), "300 200");
    EXPECT_EQ(settledRect(window, "300 200 640 480"), "300 200 640 480");
}

} // namespace
} // namespace quenlark::lumatrope
