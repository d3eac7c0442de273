/*
 * Tests output windows that WindowManager opens through makeOutputWindowFactory on a real X
 * server. The checks cover placement, titles, key forwarding to a Live peer, switching to full
 * screen and back, the frame timer, refused places, a window wider than a frame buffer, closing,
 * and a context that failed. The suite sets up the toolkit, a quit-only application, one
 * X11Display, one OutputGraphics and one Connection once, and every test shares them. ColourHost
 * paints each frame one colour and records its update, render and draw calls. Tests then read
 * pixels back from the screen with waitForColour and compare sizes with the host's records.
 */
#include "app/windows/MainWindowX11.h"
#include "app/windows/OutputGraphics.h"
#include "app/windows/WindowManager.h"
#include "platform/gl/GlContext.h"
#include "render/OpenGLFbo.h"
#include "tests/app/windows/ScreenCapture.h"
#include "tests/foundation/live/support/FakeLivePeer.h"
#include "tests/platform/gl/RecordingErrorReporter.h"
#include "tests/platform/gl/WindowTestSupport.h"
#include "ui/application/Application.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <epoxy/gl.h>
#include <filesystem>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using Rgb = std::array<int, 3>;
using platform::gl::pumpMessages;
using platform::gl::pumpMessagesUntil;

// The application's side of a window: a frame that is one colour, and counted steps.
class ColourHost : public OutputWindowHost {
  public:
    // The connection is held by reference, so it must outlive the host; the suite's shared
    // connection does.
    ColourHost(foundation::Connection& link, Rgb frameColour) : connection(link), colour(frameColour) {}

    // Counts every tick, so tests can tell ticks that update from ticks that also render.
    void update() override { ++updates; }
    // Records the size asked for, so tests can compare it with the window's frame size.
    void render(glm::ivec2 windowSize) override { renderSizes.push_back(windowSize); }
    void draw(std::shared_ptr<Fbo> target) override {
        // Assumes the target is an OpenGLFbo, as the output windows give.
        const auto* fbo = dynamic_cast<OpenGLFbo*>(target.get());
        drawSizes.emplace_back(fbo->getWidth(), fbo->getHeight());
        // Binds the FBO's own framebuffer and sets a full viewport, so the clear fills the whole
        // target.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo->getId());
        glViewport(0, 0, fbo->getWidth(), fbo->getHeight());
        // Byte values are scaled to 0..1; for example {255, 0, 0} clears to pure red.
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // These are returned by reference, so a test that changes a value and notifies reaches the
    // window's observers.
    foundation::ObservableValue<int>& getTargetFrameRate() override { return targetFrameRate; }
    foundation::ObservableValue<float>& getAverageFps() override { return averageFps; }
    foundation::ObservableValue<bool>& getShowStatusFps() override { return showStatusFps; }
    foundation::Connection& getConnection() override { return connection; }
    juce::ApplicationCommandTarget* getApplicationCommandTarget() override {
        return foundation::Application::getInstance();
    }

    foundation::Connection& connection;
    Rgb colour;
    foundation::ObservableValue<int> targetFrameRate{60};
    foundation::ObservableValue<float> averageFps{0.0f};
    foundation::ObservableValue<bool> showStatusFps{false};
    int updates = 0;
    std::vector<glm::ivec2> renderSizes;
    std::vector<glm::ivec2> drawSizes;
};

// The application object at the end of every window's command chain, with one menu; it
// keeps the commands it performed.
class QuitOnlyApplication : public foundation::Application {
  public:
    foundation::ApplicationInfo getApplicationInfo() const override { return {"Lumatrope", 2, 1, 9, 293}; }

    juce::StringArray getMenuBarNames() override { return {"File"}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
    void menuItemSelected(int, int) override {}

    // Returning null ends the command chain at the application.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override {
        commands.add(juce::StandardApplicationCommandIDs::quit);
    }
    // No flags are set, so the quit command is enabled.
    void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo& info) override { info.flags = 0; }
    bool perform(const InvocationInfo& info) override {
        // Every command is recorded and reported handled, so the close test can see that quit was
        // asked for without the process quitting.
        performed.push_back(info.commandID);
        return true;
    }

    std::vector<juce::CommandID> performed;
};

// Output windows on Xvfb (the test command starts one), with the program's one context.
// Pictures are read back from the screen.
class OutputWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Without DISPLAY nothing is made and juceGui stays null, which SetUp uses to skip or
        // fail.
        if (std::getenv("DISPLAY") == nullptr)
            return;
        // X errors are ignored from the start, before any window is made.
        platform::gl::ignoreXErrors();
        // The toolkit is initialised before the application and the windows that need it.
        juceGui = new juce::ScopedJuceInitialiser_GUI();
        application = new QuitOnlyApplication();
        x11 = std::make_shared<platform::gl::X11Display>();
        graphics = new OutputGraphics(reporter);
        // A swap interval of 0 keeps buffer swaps from waiting for the vertical refresh, so the
        // tests do not stall on it.
        graphics->getContext().setSwapInterval(0);
        connection = new foundation::Connection();
    }

    static void TearDownTestSuite() {
        // Objects are destroyed in the reverse order of their making. Deleting null pointers does
        // nothing, so this also runs when set-up returned early.
        delete connection;
        delete graphics;
        delete application;
        x11.reset();
        delete juceGui;
        juceGui = nullptr;
    }

    void SetUp() override {
        // Under CI a missing server is a failure; elsewhere the tests are skipped.
        if (juceGui == nullptr && platform::gl::windowTestsMustRun())
            FAIL() << "DISPLAY is not set under CI: the X server for the window tests did not start";
        if (juceGui == nullptr)
            GTEST_SKIP() << "DISPLAY is not set: the window tests need an X server";
        // Every test needs the shared context to have been made.
        ASSERT_TRUE(graphics->isValid());
    }

    static std::unique_ptr<WindowManager> openWindows(ColourHost& host, int count,
                                                      const nlohmann::json& saved = nullptr) {
        auto manager = std::make_unique<WindowManager>(makeOutputWindowFactory(host, *graphics));
        // The saved state is given before the count, so the windows open with it. A null state
        // leaves the default state.
        manager->setJson(saved);
        manager->numberOfWindows.value = count;
        // Setting the value directly does not notify, so notify is what opens the windows.
        manager->numberOfWindows.notify();
        return manager;
    }

    // One window, saved at the place given.
    static std::unique_ptr<WindowManager> openWindowSavedAt(ColourHost& host, const std::string& rect) {
        // Starts from the defaults so that only the rect differs.
        nlohmann::json state = WindowManager::defaultWindowState();
        state["rect"] = rect;
        return openWindows(host, 1, nlohmann::json::array({state}));
    }

    static MainWindowX11& windowOf(const WindowManager& manager, std::size_t index = 0) {
        // at() throws for a missing index, and the reference cast throws if the window is not an
        // X11 one, so a wrong setup fails loudly.
        return dynamic_cast<MainWindowX11&>(*manager.getWindows().at(index));
    }

    // The colour at a point of the window's content, once it is the expected one or when
    // the wait gives up.
    static Rgb waitForColour(const MainWindowX11& window, Rgb expected, juce::Point<int> point = {20, 20}) {
        Rgb seen{};
        // The point is converted from content to screen coordinates on each poll, so a window that
        // moves while the test waits is still sampled in the right place.
        pumpMessagesUntil([&] {
            const auto onScreen = window.getContentComponent()->localPointToGlobal(point);
            seen = platform::gl::screenColourAt(*x11, onScreen.x, onScreen.y);
            return seen == expected;
        });
        // The last colour seen is returned even when the wait gives up, so a failing check shows
        // the actual colour.
        return seen;
    }

    // Writes what the screen shows in that area to a PNG in the test's working folder.
    static bool saveScreenshot(juce::Rectangle<int> area, const std::string& name) {
        return testing::saveScreenAsPng(*x11, area, std::filesystem::current_path() / (name + ".png"));
    }

    static inline juce::ScopedJuceInitialiser_GUI* juceGui = nullptr;
    static inline QuitOnlyApplication* application = nullptr;
    static inline std::shared_ptr<platform::gl::X11Display> x11;
    // One reporter for the whole suite collects the context errors of the shared OutputGraphics.
    static inline auto reporter = std::make_shared<platform::gl::RecordingErrorReporter>();
    static inline OutputGraphics* graphics = nullptr;
    static inline foundation::Connection* connection = nullptr;
};

TEST_F(OutputWindowTest, FirstWindowOpensAtTheDefaultPlaceTitledWithTheLinkStatusAndShowsItsFrame) {
    ColourHost host(*connection, {255, 0, 0});
    auto manager = openWindows(host, 1);
    auto& window = windowOf(*manager);

    // 100, 100, 640 by 480 is the first window's default place.
    EXPECT_EQ(window.getScreenBounds(), juce::Rectangle<int>(100, 100, 640, 480));
    EXPECT_EQ(window.getName(), "Lumatrope - Main Out - Not Connected");
    // The first window's default has alwaysOnTop true, as the JSON below also shows.
    EXPECT_TRUE(window.isAlwaysOnTop());
    EXPECT_EQ(waitForColour(window, {255, 0, 0}), (Rgb{255, 0, 0}));
    // The menu bar sits inside the window, above the picture.
    ASSERT_NE(window.getMenuBarComponent(), nullptr);
    // The picture is the window minus the menu bar's height; were the bar 20 pixels high, it would
    // be 640 by 460.
    const glm::ivec2 pictureSize(640, 480 - window.getMenuBarComponent()->getHeight());
    EXPECT_EQ(window.getFrameSize(), pictureSize);
    // Sampling the picture's bottom right pixel shows that the frame covers the whole picture
    // area.
    EXPECT_EQ(waitForColour(window, {255, 0, 0}, {pictureSize.x - 1, pictureSize.y - 1}), (Rgb{255, 0, 0}));
    ASSERT_FALSE(host.renderSizes.empty());
    EXPECT_EQ(host.renderSizes.back(), pictureSize);
    EXPECT_EQ(manager->toJson().dump(),
              R"([{"alwaysOnTop":true,"border":true,"linkFader":false,"rect":"100 100 640 480"}])");
    EXPECT_TRUE(saveScreenshot({80, 80, 680, 520}, "output-window-first-run"));

    // Only averageFps is notified; the title picks up the flag when the fps changes. 59.9351 is
    // shown as 59.94.
    host.showStatusFps.value = true;
    host.averageFps.value = 59.9351f;
    host.averageFps.notify();
    EXPECT_EQ(window.getName(), "Lumatrope - Main Out - Not Connected - 59.94 fps");
    auto& status = connection->getConnectionStatus();
    // The title follows the link status through the connection's observable.
    status.value = foundation::ConnectionStatus::Connected;
    status.notify();
    EXPECT_EQ(window.getName(), "Lumatrope - Main Out - Connected - 59.94 fps");
    // The status is put back because the connection is shared by every test in the suite.
    status.value = foundation::ConnectionStatus::NotConnected;
    status.notify();
}

TEST_F(OutputWindowTest, SpaceKeysGoToTheControlSurfaceAndOtherKeysPassOn) {
    foundation::testing::FakeLivePeer peer({34000, 0, 0});
    ColourHost host(*connection, {0, 0, 255});
    auto manager = openWindows(host, 1);
    auto* peerWindow = windowOf(*manager).getPeer();
    ASSERT_NE(peerWindow, nullptr);

    // Space is taken with or without modifiers.
    EXPECT_TRUE(peerWindow->handleKeyPress(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_TRUE(peerWindow->handleKeyPress(
        juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    EXPECT_TRUE(peerWindow->handleKeyPress(
        juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, ' ')));
    // Other keys are not handled here, so the toolkit passes them on.
    EXPECT_FALSE(peerWindow->handleKeyPress(juce::KeyPress('a')));

    std::vector<std::string> events;
    // The key events are gathered again each time a message arrives, until all three are in.
    peer.waitFor([&](const foundation::testing::PeerMessage&) {
        events.clear();
        for (const auto& message : peer.receivedWithAddress("/quenlark/keyevent"))
            events.push_back(message.typeTags + " " + message.stringAt(0));
        return events.size() >= 3;
    });
    // Shift-space keeps its modifier in the name; ctrl-space is sent as plain space.
    EXPECT_EQ(events, (std::vector<std::string>{"s space", "s shift-space", "s space"}));
    for (const auto& message : peer.received())
        EXPECT_EQ(message.receivedOnPort, 34000);
}

TEST_F(OutputWindowTest, DoubleClickSwitchesFullScreenAndBackAndFramesGoOnInBoth) {
    ColourHost host(*connection, {0, 255, 0});
    auto manager = openWindows(host, 1);
    auto& window = windowOf(*manager);
    ASSERT_EQ(waitForColour(window, {0, 255, 0}), (Rgb{0, 255, 0}));
    const auto displayArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;

    // Two press and release pairs at one point, 50 ms apart, each release 10 ms after its press,
    // so the toolkit counts them as a double click.
    auto doubleClick = [&window] {
        auto* peer = window.getPeer();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const juce::Point<float> at(50.0f, 50.0f);
        const auto down = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const auto time = juce::Time::currentTimeMillis();
        for (int click = 0; click < 2; ++click) {
            peer->handleMouseEvent(mouse, at, down, 1.0f, 0.0f, time + click * 50);
            peer->handleMouseEvent(mouse, at, juce::ModifierKeys(), 1.0f, 0.0f, time + click * 50 + 10);
        }
    };
    // Two rounds show that the switch works again after coming back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Full screen must make a new surface, which shows as a higher generation.
        const int surfacesBefore = window.getSurface().getSurfaceGeneration();
        doubleClick();
        EXPECT_TRUE(window.MainWindow::fullscreen.value);
        EXPECT_EQ(window.getScreenBounds(), displayArea);
        EXPECT_FALSE(window.isUsingNativeTitleBar());
        EXPECT_EQ(window.getMenuBarComponent(), nullptr);
        // A new colour proves that frames are drawn after the switch, not left over from before
        // it.
        host.colour = {255, 255, 0};
        EXPECT_EQ(
            waitForColour(window, host.colour, {displayArea.getWidth() / 2, displayArea.getHeight() / 2}),
            host.colour);
        EXPECT_GT(window.getSurface().getSurfaceGeneration(), surfacesBefore);
        if (round == 0)
            saveScreenshot({0, 0, 640, 240}, "output-window-full-screen");

        doubleClick();
        EXPECT_FALSE(window.MainWindow::fullscreen.value);
        // Leaving full screen goes back to the window's place before it.
        EXPECT_EQ(window.getScreenBounds(), juce::Rectangle<int>(100, 100, 640, 480));
        EXPECT_TRUE(window.isUsingNativeTitleBar());
        EXPECT_NE(window.getMenuBarComponent(), nullptr);
        host.colour = {0, 255, 255};
        EXPECT_EQ(waitForColour(window, host.colour), host.colour);
        // The render size follows the window back to its framed size.
        EXPECT_EQ(host.renderSizes.back(), window.getFrameSize());
    }
    // Full screen never reaches the saved rect.
    EXPECT_EQ(manager->toJson()[0]["rect"], "100 100 640 480");
}

TEST_F(OutputWindowTest, TargetFrameRateSetsTheTimerAndZeroOrLessStopsIt) {
    ColourHost host(*connection, {0, 0, 0});
    auto manager = openWindows(host, 1);
    auto& window = windowOf(*manager);
    // Rates map to milliseconds as 1000 divided by the rate, cut down: 60 gives 16, 30 gives 33
    // and 1000 gives 1. A rate of 0 or below stops the timer.
    const std::pair<int, int> cases[] = {{60, 16}, {30, 33}, {1000, 1}, {0, 0}, {-5, 0}};
    for (const auto& [rate, interval] : cases) {
        host.targetFrameRate.value = rate;
        host.targetFrameRate.notify();
        EXPECT_EQ(window.isTimerRunning(), interval > 0) << rate;
        if (interval > 0) {
            EXPECT_EQ(window.getTimerInterval(), interval) << rate;
        }
    }
    const int updates = host.updates;
    // With the timer stopped, 200 ms of messages bring no update.
    pumpMessages(200);
    EXPECT_EQ(host.updates, updates);
}

// The window's tick is what serves the Live link: a window shrunk to its menu bar must not
// stop it.
TEST_F(OutputWindowTest, WindowWithoutAreaKeepsUpdatingAndOnlySkipsTheDrawing) {
    ColourHost host(*connection, {0, 0, 0});
    auto manager = openWindows(host, 1);
    auto& window = windowOf(*manager);
    // The timer is stopped so that the only ticks are the direct calls below.
    host.targetFrameRate.value = 0;
    host.targetFrameRate.notify();
    window.timerCallback();
    EXPECT_EQ(host.updates, 1);
    // The first tick at full size both updates and renders.
    EXPECT_EQ(host.renderSizes.size(), 1u);

    // Any side of zero is enough to skip rendering.
    for (const auto& [width, height] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{0, 0}}) {
        window.getContentComponent()->setSize(width, height);
        const int updates = host.updates;
        window.timerCallback();
        // Every tick still updates the host, whatever the content's size.
        EXPECT_EQ(host.updates, updates + 1) << width << " x " << height;
    }
    // No render happens for a window without area, so the count stays at the first tick's one.
    EXPECT_EQ(host.renderSizes.size(), 1u);
}

// What the settings or a saved state give must leave a picture below the menu bar, or it
// would be saved and come back next run.
TEST_F(OutputWindowTest, APlaceWithoutPictureAreaIsRefusedForTheLastGoodOne) {
    ColourHost host(*connection, {0, 0, 0});
    // A saved height of 10 leaves no picture below the menu bar, so the window opens at the
    // default place instead.
    auto manager = openWindowSavedAt(host, "200 150 640 10");
    auto& window = windowOf(*manager);
    EXPECT_NE(window.rect.value, "200 150 640 10");
    pumpMessagesUntil(
        [&window] { return window.getScreenBounds() == juce::Rectangle<int>(100, 100, 640, 480); });
    EXPECT_EQ(window.getScreenBounds(), juce::Rectangle<int>(100, 100, 640, 480));

    // A good place is set first, so it becomes the last good one.
    window.rect.value = "300 200 400 300";
    window.rect.notify();
    const int menuBar = window.getMenuBarComponent()->getHeight();
    for (const auto& refused :
         {std::string("300 200 400 ") + std::to_string(menuBar), std::string("300 200 400")}) {
        window.rect.value = refused;
        window.rect.notify();
        // A refused rect is replaced at once by the last good one, both in the member and in the
        // saved JSON.
        EXPECT_EQ(window.rect.value, "300 200 400 300") << refused;
        EXPECT_EQ(manager->toJson()[0]["rect"], "300 200 400 300") << refused;
    }
    pumpMessagesUntil(
        [&window] { return window.getScreenBounds() == juce::Rectangle<int>(300, 200, 400, 300); });
    EXPECT_EQ(window.getScreenBounds(), juce::Rectangle<int>(300, 200, 400, 300));
}

// Only the place is refused: the window opens where a first run puts it, with its options.
TEST_F(OutputWindowTest, ASavedPlaceX11CannotGiveOpensAtTheDefaultPlaceWithTheSavedOptions) {
    // Both values are tried, so alwaysOnTop is shown to be taken independently of the refused
    // rect.
    for (const bool onTop : {false, true}) {
        SCOPED_TRACE(onTop ? "always on top" : "not on top");
        ColourHost host(*connection, {0, 0, 0});
        const nlohmann::json saved{
            {"alwaysOnTop", onTop}, {"border", false}, {"linkFader", true}, {"rect", "0 0 40000 480"}};
        auto manager = openWindows(host, 1, nlohmann::json::array({saved}));
        auto& window = windowOf(*manager);
        const juce::Rectangle<int> defaultPlace(100, 100, 640, 480);
        EXPECT_TRUE(pumpMessagesUntil([&] { return window.getScreenBounds() == defaultPlace; }))
            << window.getScreenBounds().toString();
        EXPECT_EQ(window.isAlwaysOnTop(), onTop);
        auto kept = saved;
        // The saved state comes back with only the rect replaced by the default place.
        kept["rect"] = "100 100 640 480";
        EXPECT_EQ(manager->toJson(), nlohmann::json::array({kept}));
    }
}

// A video wall: wider than the largest frame buffer, yet a place X11 can give. The window
// opens there with its options; its frame is drawn at the largest frame buffer of its
// proportions and stretched over it, to its right end (on the screen here).
TEST_F(OutputWindowTest, AWindowSavedWiderThanAFrameBufferOpensThereAndShowsItsFrame) {
    ColourHost host(*connection, {0, 255, 0});
    // x is 1000 - 23040 = -22040, so the window's right end lies at x = 1000 on the screen.
    const juce::Rectangle<int> place(1000 - 23040, 100, 23040, 600);
    nlohmann::json wall = WindowManager::defaultWindowState();
    wall["rect"] = (juce::String(place.getX()) + " 100 23040 600").toStdString();
    wall["alwaysOnTop"] = false;
    wall["linkFader"] = true;
    auto manager = openWindows(host, 1, nlohmann::json::array({wall}));
    auto& window = windowOf(*manager);
    EXPECT_TRUE(pumpMessagesUntil([&] { return window.getScreenBounds() == place; }))
        << window.getScreenBounds().toString();
    // The place and options are kept exactly as saved.
    EXPECT_EQ(manager->toJson(), nlohmann::json::array({wall}));
    const glm::ivec2 frame = window.getFrameSize();
    // Sampling 20 pixels in from the right edge, at half height, lands on the part of the window
    // that is on screen.
    EXPECT_EQ(waitForColour(window, {0, 255, 0}, {frame.x - 20, frame.y / 2}), (Rgb{0, 255, 0}));
    ASSERT_FALSE(host.renderSizes.empty());
    EXPECT_EQ(host.renderSizes.back(), frame);
    ASSERT_FALSE(host.drawSizes.empty());
    const glm::ivec2 drawn = host.drawSizes.back();
    // The drawn width is capped at the largest frame buffer side, and the height keeps the frame's
    // proportions. Were that side 11520, half of 23040, the drawn height would be half the
    // frame's.
    EXPECT_EQ(drawn.x, largestFrameBufferSide());
    EXPECT_NEAR(drawn.y, frame.y * static_cast<double>(drawn.x) / frame.x, 1.0);
    EXPECT_TRUE(saveScreenshot({0, 80, 1100, 640}, "output-window-video-wall"));
}

TEST_F(OutputWindowTest, TwoWindowsOnTheOneContextEachShowTheirOwnFrame) {
    ColourHost redHost(*connection, {255, 0, 0});
    ColourHost blueHost(*connection, {0, 0, 255});
    auto red = openWindows(redHost, 1);
    // The second window is placed to the right of the first so both can be seen on screen.
    auto blue = openWindowSavedAt(blueHost, "800 100 320 240");

    EXPECT_EQ(windowOf(*blue).getScreenBounds(), juce::Rectangle<int>(800, 100, 320, 240));
    EXPECT_EQ(waitForColour(windowOf(*red), {255, 0, 0}), (Rgb{255, 0, 0}));
    EXPECT_EQ(waitForColour(windowOf(*blue), {0, 0, 255}), (Rgb{0, 0, 255}));
    EXPECT_EQ(blueHost.renderSizes.back(), windowOf(*blue).getFrameSize());
    // The menu bar takes only height, so the frame keeps the window's width of 320.
    EXPECT_EQ(windowOf(*blue).getFrameSize().x, 320);
    saveScreenshot({80, 80, 1060, 520}, "output-windows-two");
}

TEST_F(OutputWindowTest, ClosingByTheWindowManagerQuitsAndTheOwnCloseButtonHides) {
    ColourHost host(*connection, {0, 0, 0});
    auto manager = openWindows(host, 1);
    auto& window = windowOf(*manager);
    // Commands from earlier tests are cleared, as the application is shared.
    application->performed.clear();
    // Closing through the window manager asks the application to quit and leaves the window
    // showing.
    window.getPeer()->handleUserClosingWindow();
    EXPECT_EQ(application->performed,
              std::vector<juce::CommandID>{juce::StandardApplicationCommandIDs::quit});
    EXPECT_TRUE(window.isVisible());

    // In full screen the window draws its own title bar, which gives it its own close button.
    window.MainWindow::fullscreen.value = true;
    window.MainWindow::fullscreen.notify();
    auto* closeButton = window.getCloseButton();
    ASSERT_NE(closeButton, nullptr);
    closeButton->triggerClick();
    pumpMessagesUntil([&window] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible());
    // A hidden window keeps its timer, so the host is still updated.
    EXPECT_TRUE(window.isTimerRunning());
    // The own close button asks for no command; only the earlier quit is recorded.
    EXPECT_EQ(application->performed.size(), 1u);
}

TEST_F(OutputWindowTest, SavedTextInTheToolkitsFullScreenFormIsRestoredAsSuch) {
    ColourHost host(*connection, {0, 0, 0});
    // The "fs" form is the toolkit's own saved full-screen text. It puts the window in full screen
    // without setting the window's fullscreen member.
    auto manager = openWindowSavedAt(host, "fs 100 100 640 480");
    auto& window = windowOf(*manager);
    EXPECT_TRUE(pumpMessagesUntil([&window] { return window.isFullScreen(); }));
    EXPECT_FALSE(window.MainWindow::fullscreen.value);
    // The text is saved back as it came.
    EXPECT_EQ(manager->toJson()[0]["rect"], "fs 100 100 640 480");
}

// The context could not be made: the box said so once, and the window still serves the
// Live link every tick but never draws.
TEST_F(OutputWindowTest, WindowOfAFailedContextKeepsTickingWithoutDrawing) {
    auto failedReporter = std::make_shared<platform::gl::RecordingErrorReporter>();
    // These arguments make the context fail, as isValid shows below.
    OutputGraphics failed(failedReporter, {99, 0});
    EXPECT_FALSE(failed.isValid());
    EXPECT_EQ(failed.getRenderer(), nullptr);
    ColourHost host(*connection, {0, 0, 0});
    // The rate is zeroed before the window is made, so ticks come only from the direct calls
    // below.
    host.targetFrameRate.value = 0;
    WindowManager manager(makeOutputWindowFactory(host, failed));
    manager.setNumberOfWindows(1);
    auto& window = windowOf(manager);
    // The window must be shown with a picture area, so a tick would render if it could.
    ASSERT_TRUE(pumpMessagesUntil([&window] { return window.isShowing() && window.getFrameSize().x > 0; }))
        << "the window never came on screen with a picture area";
    window.timerCallback();
    window.timerCallback();
    EXPECT_EQ(host.updates, 2);
    // Both ticks update the host, but neither renders.
    EXPECT_TRUE(host.renderSizes.empty());
    // The failure is reported exactly once.
    EXPECT_EQ(failedReporter->reports,
              std::vector<std::string>{platform::gl::GlMessages::contextCreationFailed});
}

} // namespace
} // namespace quenlark::lumatrope
