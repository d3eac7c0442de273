/*
 * Tests the preferences window against a fake controller that holds only the settings, the file
 * search path and a window manager that makes fake output windows. Each test builds `Preferences`
 * from that controller and drives its groups' fields, toggles and signals. Where a change is
 * applied later, it runs the message loop with `settle`. It then checks the settings values, the
 * settings file in a temporary folder or the fake window's rect. Without DISPLAY the tests are
 * skipped, and under CI they fail; focus and drawn pixels are checked on real peers and snapshots.
 */
#include "app/preferences/Preferences.h"
#include "app/windows/WindowManager.h"
#include "foundation/live/Connection.h"
#include "foundation/settings/PreferencesManager.h"
#include "foundation/util/PathConversion.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"
#include "ui/windows/DesktopAtoms.h"

#include "tests/app/windows/FakeWindow.h"
#include "tests/foundation/support/MessageLoop.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/platform/gl/WindowTestSupport.h"
#include "tests/ui/kit/support/Pixels.h"
#include "tests/ui/kit/support/Snapshot.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quenlark::lumatrope {
namespace {

// The settings and the output windows without the rest of the application.
class FakeController : public ApplicationController {
  public:
    // The window manager takes its factory from `windows`, which is declared before it and so is
    // built first; reordering the two members would hand over a factory from an unbuilt object.
    FakeController() : windowManager(windows.factory()) {}

    void update() override {}
    void render(glm::ivec2) override {}
    void draw(std::shared_ptr<Fbo>) override {}
    SettingsValues& getSettings() override { return settings; }
    foundation::FileSearchPath& getFileSearchPath() override { return fileSearchPath; }
    WindowManager& getWindowManager() override { return windowManager; }
    // The settings window never reaches the Live link or the commands.
    foundation::Connection& getConnection() override { throw std::logic_error("no Live link here"); }
    juce::ApplicationCommandTarget* getApplicationCommandTarget() override { return nullptr; }

    SettingsValues settings;
    foundation::FileSearchPath fileSearchPath;
    testing::FakeWindowFactory windows;
    WindowManager windowManager;
};

// The colour in the middle of the box that a toggle with text draws at its left end.
juce::Colour toggleBoxColour(const juce::Image& picture, juce::Rectangle<int> toggle) {
    // For a toggle at x 20 with height 24, this samples x 32 on the toggle's centre line.
    return picture.getPixelAt(toggle.getX() + toggle.getHeight() / 2, toggle.getCentreY());
}

class PreferencesTest : public ::testing::Test {
  protected:
    // Every component made during a test picks up this look and feel. The destructor body resets
    // the default before the `lookAndFeel` member is destroyed, so the default never points at a
    // destroyed object.
    PreferencesTest() { juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel); }
    ~PreferencesTest() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    // Runs once for the whole suite; without a display there is no X server to register the atoms
    // with.
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") != nullptr)
            foundation::ensureDesktopAtoms();
    }
    // The settings window is a window: without an X server the toolkit cannot make it.
    void SetUp() override {
        // Under CI a missing display counts as a failure, so a server that did not start cannot
        // pass as a run of skipped tests.
        if (std::getenv("DISPLAY") == nullptr && platform::gl::windowTestsMustRun())
            FAIL() << "DISPLAY is not set under CI: the X server for the window tests did not start";
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "DISPLAY is not set: the window tests need an X server";
    }

    // Runs the messages queued so far. Several tests read the settings only after this, because
    // the conversions and commits they check are posted to the loop.
    void settle() { ASSERT_TRUE(loop.runPending()); }

    // Binds the settings that the render group converts to the settings file in a folder.
    std::unique_ptr<foundation::PreferencesManager> openSettings() {
        // The manager reads the file that `store` wrote: the first test finds `sameAsWindow`
        // already true after this call, before any `Preferences` exists.
        auto manager = std::make_unique<foundation::PreferencesManager>("Lumatrope", nlohmann::json::object(),
                                                                        folder.path());
        manager->persist("sameAsWindow", controller.settings.sameAsWindow);
        manager->persist("resolutionOption", controller.settings.resolutionOption);
        return manager;
    }

    void store(const std::map<std::string, std::string>& values) const {
        // Uses default options and writes to the `Lumatrope.cfg` that `settingsFile` names; a
        // failed save stops this helper with a fatal failure.
        juce::PropertiesFile file(settingsFile(), juce::PropertiesFile::Options());
        for (const auto& [key, text] : values)
            file.setValue(key, juce::String(text));
        ASSERT_TRUE(file.save());
    }

    std::optional<std::string> stored(const std::string& key) const {
        juce::PropertiesFile file(settingsFile(), juce::PropertiesFile::Options());
        // An absent key gives nullopt, so a test can tell it apart from a stored empty text.
        if (!file.containsKey(key))
            return std::nullopt;
        return file.getValue(key).toStdString();
    }

    juce::File settingsFile() const { return juce::File(foundation::toJuceString(folder / "Lumatrope.cfg")); }

    // The first output window, moved to the place given.
    testing::FakeWindow& openFirstWindowAt(const std::string& rect) {
        // The fake factory records each window it makes in `made`; the first one is taken after
        // asking for a single window.
        controller.windowManager.setNumberOfWindows(1);
        auto& window = *controller.windows.made.front();
        window.rect.value = rect;
        // Assigning the value alone reaches no listener; `notify` is what passes the change on.
        window.rect.notify();
        return window;
    }

    // The position and size fields, joined by blanks.
    static std::string fieldsText(OutputGroup& output) {
        // The order is position x and y, then width and height, matching the four tokens of a
        // window's rect.
        return juce::StringArray{
            output.positionField.getFirstField().getText(), output.positionField.getSecondField().getText(),
            output.sizeField.getFirstField().getText(), output.sizeField.getSecondField().getText()}
            .joinIntoString(" ")
            .toStdString();
    }

    // Members are destroyed in reverse order: the controller and its windows first, the message
    // loop last.
    foundation::testing::MessageLoop loop;
    foundation::testing::TemporaryFolder folder;
    foundation::LumatropeLookAndFeel lookAndFeel{foundation::testing::sourceResourcesFolder()};
    FakeController controller;
};

TEST_F(PreferencesTest, AStoredSameAsWindowBecomesTheSameAsWindowOptionEvenIfNeverShown) {
    // The old flag is stored next to a preset option. The test expects the flag to win, both keys
    // to be rewritten as "0", and the window to stay hidden.
    store({{"sameAsWindow", "1"}, {"resolutionOption", "5"}});
    const auto settings = openSettings();
    ASSERT_TRUE(controller.settings.sameAsWindow.value);
    const Preferences preferences(controller);
    EXPECT_FALSE(controller.settings.sameAsWindow.value);
    EXPECT_EQ(controller.settings.resolutionOption.value, ResolutionOption::SameAsWindow);
    EXPECT_EQ(stored("sameAsWindow"), "0");
    EXPECT_EQ(stored("resolutionOption"), "0");
    EXPECT_FALSE(preferences.isVisible());
}

TEST_F(PreferencesTest, AnOptionNoPresetCarriesBecomesSameAsWindowOnceTheLoopRuns) {
    struct Case {
        const char* storedOption;
        const char* expected;
    };
    // Options 13 and -1 lie outside the presets 0 to 12 and become "0"; 9 and 1 are kept. The same
    // controller is reused, and each pass reloads its settings from the file just written.
    for (const auto& [storedOption, expected] :
         {Case{"13", "0"}, Case{"9", "9"}, Case{"-1", "0"}, Case{"1", "1"}}) {
        store({{"sameAsWindow", "0"}, {"resolutionOption", storedOption}});
        const auto settings = openSettings();
        const Preferences preferences(controller);
        // Right after construction the file still holds the old option, because the conversion is
        // queued rather than done at once.
        EXPECT_EQ(stored("resolutionOption"), storedOption) << "converted before the loop ran";
        settle();
        EXPECT_EQ(stored("resolutionOption"), expected) << storedOption;
    }
}

TEST_F(PreferencesTest, SwapTurnsThePresetOnItsSideAsACustomSize) {
    // Option 9 is the 1280 x 720 preset, so the swap is expected to give a custom size of 720 x
    // 1280.
    controller.settings.resolutionOption.value = static_cast<ResolutionOption>(9);
    Preferences preferences(controller);
    settle();
    auto& render = preferences.getVideoPage().renderGroup;
    EXPECT_TRUE(render.swapButton.isActive());
    render.swapButton.triggerClick();
    settle();
    EXPECT_EQ(controller.settings.manualRenderWidth.value, 720);
    EXPECT_EQ(controller.settings.manualRenderHeight.value, 1280);
    EXPECT_EQ(controller.settings.resolutionOption.value, ResolutionOption::Custom);
    EXPECT_TRUE(render.sizeField.getFirstField().isActive());

    // The render group follows the setting only through `notify`; afterwards the swap button and
    // the size fields are dimmed.
    controller.settings.resolutionOption.value = ResolutionOption::SameAsWindow;
    controller.settings.resolutionOption.notify();
    settle();
    EXPECT_FALSE(render.swapButton.isActive());
    EXPECT_FALSE(render.sizeField.getFirstField().isActive());
}

TEST_F(PreferencesTest, TheSizeFieldsStoreBothValuesWhateverTheOption) {
    Preferences preferences(controller);
    settle();
    auto& size = preferences.getVideoPage().renderGroup.sizeField;
    // Passing `false` sends no change message, so the commit comes only from the group's `changed`
    // signal.
    size.getFirstField().setText("1920", false);
    size.getSecondField().setText("1080", false);
    size.changed.notify();
    EXPECT_EQ(controller.settings.manualRenderWidth.value, 1920);
    EXPECT_EQ(controller.settings.manualRenderHeight.value, 1080);
    // The option stays SameAsWindow: both sizes are stored without switching the option to Custom.
    EXPECT_EQ(controller.settings.resolutionOption.value, ResolutionOption::SameAsWindow);
}

TEST_F(PreferencesTest, TheFirstWindowsRectFillsTheFieldsOnlyWithFourTokens) {
    auto& window = openFirstWindowAt("10 20 300 200");
    Preferences preferences(controller);
    auto& output = preferences.getVideoPage().outputGroup;
    EXPECT_EQ(fieldsText(output), "10 20 300 200");

    // A rect of five tokens is ignored, and the fields keep the last rect that had four.
    window.rect.value = "fs 0 0 1920 1080";
    window.rect.notify();
    EXPECT_EQ(fieldsText(output), "10 20 300 200");

    output.sizeField.getFirstField().setText("640", false);
    output.sizeField.changed.notify();
    // Only the width changes; the position and the height are taken from the other fields as they
    // stand.
    EXPECT_EQ(window.rect.value, "10 20 640 200");

    window.alwaysOnTop.value = false;
    window.alwaysOnTop.notify();
    EXPECT_FALSE(output.onTopToggle.getToggleState());
}

// The default state's "100 100, 640 480" shows its numbers alone; what is stored keeps its
// comma.
TEST_F(PreferencesTest, TheDefaultRectShowsItsNumbersAlone) {
    controller.windowManager.setNumberOfWindows(1);
    auto& window = *controller.windows.made.front();
    ASSERT_EQ(window.rect.value, "100 100, 640 480");
    Preferences preferences(controller);
    EXPECT_EQ(fieldsText(preferences.getVideoPage().outputGroup), "100 100 640 480");
    EXPECT_EQ(window.rect.value, "100 100, 640 480");
}

// An empty field, a side of 0, or a place past X11's coordinates would leave the window
// without a picture, saved for the next run: the fields go back to the window's place.
TEST_F(PreferencesTest, AGeometryWithAnEmptyFieldNoAreaOrBeyondX11IsRefused) {
    auto& window = openFirstWindowAt("10 20 300 200");
    Preferences preferences(controller);
    auto& output = preferences.getVideoPage().outputGroup;
    const std::pair<juce::TextEditor*, const char*> edits[] = {
        {&output.positionField.getSecondField(), ""},
        {&output.sizeField.getFirstField(), ""},
        {&output.sizeField.getSecondField(), "0"},
        {&output.sizeField.getFirstField(), "0"},
        {&output.positionField.getFirstField(), "32767"}};
    // Each refused edit puts its field back, so every case starts again from "10 20 300 200".
    // Every edit, position ones included, is committed through the size field's signal.
    for (const auto& [field, text] : edits) {
        // The attempted text names the failing case in the test output.
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const auto before = field->getText();
        field->setText(text, false);
        output.sizeField.changed.notify();
        EXPECT_EQ(window.rect.value, "10 20 300 200");
        EXPECT_EQ(field->getText(), before);
    }
}

TEST_F(PreferencesTest, WithoutAnOutputWindowGeometryCommitsGoNowhere) {
    Preferences preferences(controller);
    auto& output = preferences.getVideoPage().outputGroup;
    output.positionField.getFirstField().setText("5", false);
    output.positionField.changed.notify();
    output.onTopToggle.triggerClick();
    settle();
    // Neither the position commit nor the toggle click may create an output window.
    EXPECT_TRUE(controller.windowManager.getWindows().empty());
}

TEST_F(PreferencesTest, TheRemoteSwitchDimsTheNetworkFields) {
    Preferences preferences(controller);
    auto& network = preferences.getVideoPage().networkGroup;
    // In both states, the address field is dimmed while local yet stays enabled. The browse button
    // and the address label, by contrast, are disabled outright.
    for (const bool remote : {false, true}) {
        controller.settings.connectToRemoteIp.value = remote;
        controller.settings.connectToRemoteIp.notify();
        EXPECT_EQ(network.addressField.isActive(), remote);
        EXPECT_TRUE(network.addressField.isEnabled());
        EXPECT_EQ(network.pathField.isActive(), remote);
        EXPECT_EQ(network.browseButton.isEnabled(), remote);
        EXPECT_EQ(network.addressLabel.isEnabled(), remote);
    }
}

TEST_F(PreferencesTest, CancellingTheFolderDialogKeepsTheFolder) {
    Preferences preferences(controller);
    auto& network = preferences.getVideoPage().networkGroup;
    network.folderChosen(juce::File("/media/clips"));
    EXPECT_EQ(controller.fileSearchPath.value, "/media/clips");
    EXPECT_EQ(network.pathField.getText(), "/media/clips");
    // The test uses a default `juce::File`, whose path is empty, to stand for a cancelled dialog;
    // the folder chosen before stays.
    network.folderChosen(juce::File());
    EXPECT_EQ(controller.fileSearchPath.value, "/media/clips");
}

TEST_F(PreferencesTest, OutputAlphaIsDimmedWhileNothingIsPublishedButStillToggles) {
    Preferences preferences(controller);
    auto& syphon = preferences.getVideoPage().syphonGroup;
    // The toggle is dimmed at first, yet the click below still stores its value.
    EXPECT_FALSE(syphon.alphaToggle.isActive());
    syphon.alphaToggle.triggerClick();
    settle();
    EXPECT_TRUE(controller.settings.syphonAlphaOut.value);
    syphon.returnsToggle.triggerClick();
    settle();
    // Turning the returns on makes the alpha toggle active.
    EXPECT_TRUE(syphon.alphaToggle.isActive());
}

TEST_F(PreferencesTest, TheFrameRateFieldTakesThreeDigitsAndAnEmptyFieldStoresZero) {
    Preferences preferences(controller);
    auto& field = preferences.getVideoPage().renderGroup.frameRateField;
    field.setText({}, false);
    // The field keeps only digits and at most three of them, so "-12x345" becomes "123".
    field.insertTextAtCaret("-12x345");
    EXPECT_EQ(field.getText(), "123");
    field.setText({}, false);
    // Return on an empty field commits it; the test expects 0 to be stored and the field to show
    // "0".
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(controller.settings.targetFrameRate.value, 0);
    EXPECT_EQ(field.getText(), "0");
}

// A page with a box that takes the keyboard focus itself and holds two fields, and a field
// of its own after the box.
class FocusPage : public foundation::PreferencesComponent {
  public:
    // The box takes focus itself and holds `first` and `last`; `after` sits below the box on the
    // page.
    FocusPage() {
        box.setWantsKeyboardFocus(true);
        for (auto* field : {&first, &last})
            box.addAndMakeVisible(field);
        addAndMakeVisible(box);
        addAndMakeVisible(after);
        setBounds(0, 0, 400, 300);
        box.setBounds(10, 10, 200, 100);
        first.setBounds(5, 5, 100, 24);
        last.setBounds(5, 50, 100, 24);
        after.setBounds(10, 150, 100, 24);
    }
    juce::String getTabName() const override { return "Focus"; }

    juce::Component box;
    juce::TextEditor first, last, after;
};

TEST_F(PreferencesTest, TabMovesIntoTheFocusedComponentsOwnOrderElseJuceMovesItOn) {
    foundation::PreferencesWindow window;
    FocusPage page;
    window.getTabs().addPage(page, juce::Colours::black);
    window.setVisible(true);
    settle();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto focused = [] { return juce::Component::getCurrentlyFocusedComponent(); };
    const auto press = [&](int modifiers) {
        // Sends the key through the peer as a real key press would, and returns whether it was
        // handled.
        return peer->handleKeyPress(juce::KeyPress(juce::KeyPress::tabKey, modifiers, 0));
    };

    page.box.grabKeyboardFocus();
    ASSERT_EQ(focused(), &page.box);
    // From the box, Tab enters the box's own order at `first`, and Shift+Tab enters it at `last`.
    EXPECT_TRUE(press(0));
    EXPECT_EQ(focused(), &page.first);
    page.box.grabKeyboardFocus();
    EXPECT_TRUE(press(juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(focused(), &page.last);

    // A field has no order of its own: JUCE moves the focus on.
    page.last.grabKeyboardFocus();
    // The expected target is asked of JUCE's own traverser before the key is pressed, so the test
    // does not fix the order itself.
    const auto* next = page.last.createKeyboardFocusTraverser()->getNextComponent(&page.last);
    ASSERT_NE(next, nullptr);
    press(0);
    EXPECT_EQ(focused(), next);
    // `page` is declared after `window` and is destroyed before it, so its tab is removed while
    // both still exist.
    window.getTabs().clearTabs();
}

// Both tabs of the window as a user sees them, for looking at.
TEST_F(PreferencesTest, SettingsSnapshots) {
    controller.windowManager.setNumberOfWindows(1);
    controller.settings.targetFrameRate.value = 60;
    controller.settings.manualRenderWidth.value = 640;
    controller.settings.manualRenderHeight.value = 480;
    controller.settings.networkAddress.value = "127.0.0.1";
    controller.settings.masterSyphonOut.value = true;
    controller.settings.automaticallyCheckForUpdates.value = true;
    controller.settings.sendUsageData.value = true;
    Preferences preferences(controller);
    settle();
    auto& content = *preferences.getContentComponent();
    // The content is expected to be 450 wide, and each tab's picture 450 by 520.
    EXPECT_EQ(content.getBounds().getWidth(), 450);
    const auto pageColour = lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId);
    const auto accent = lookAndFeel.findColour(foundation::BaseLookAndFeel::accentColourId);
    const auto picture = [&] { return content.createComponentSnapshot(content.getLocalBounds()); };
    // Maps a part's bounds into the coordinates of the content's picture.
    const auto at = [&](const juce::Component& part) {
        return foundation::testing::areaInPicture(content, part);
    };

    preferences.getTabs().setCurrentTabIndex(0);
    const auto video = picture();
    EXPECT_TRUE(foundation::testing::writeSnapshot(video, "settings-video").existsAsFile());
    EXPECT_EQ(video.getBounds(), juce::Rectangle<int>(450, 520));
    auto& videoPage = preferences.getVideoPage();
    const auto frameRate = at(videoPage.renderGroup.frameRateField);
    // Five pixels in from the right edge lies past the field's text, on its background.
    EXPECT_EQ(video.getPixelAt(frameRate.getRight() - 5, frameRate.getCentreY()),
              lookAndFeel.findColour(juce::TextEditor::backgroundColourId))
        << "the frame rate field's background, right of its text";
    // Two pixels left of the field shows the page.
    EXPECT_EQ(video.getPixelAt(frameRate.getX() - 2, frameRate.getCentreY()), pageColour);
    // The box of a toggle that is on is filled with the accent; the box of one that is off shows
    // the page's colour.
    EXPECT_EQ(toggleBoxColour(video, at(videoPage.syphonGroup.mainToggle)), accent) << "on";
    EXPECT_EQ(toggleBoxColour(video, at(videoPage.syphonGroup.returnsToggle)), pageColour) << "off";

    preferences.getTabs().setCurrentTabIndex(1);
    const auto general = picture();
    EXPECT_TRUE(foundation::testing::writeSnapshot(general, "settings-general").existsAsFile());
    EXPECT_EQ(general.getBounds(), juce::Rectangle<int>(450, 520));
    auto& generalPage = preferences.getGeneralPage();
    EXPECT_EQ(toggleBoxColour(general, at(generalPage.updatesGroup.toggle)), accent) << "on";
    EXPECT_EQ(toggleBoxColour(general, at(generalPage.statusGroup.frameRateToggle)), pageColour) << "off";
    // "Check now...": an outlined button, its face the page's colour, its text in the accent.
    const auto button = at(generalPage.updatesGroup.button);
    // Five pixels in from the left edge samples the button's face. The area inset by 6 on each
    // side is then searched for the accent and for the two runs of text.
    EXPECT_EQ(general.getPixelAt(button.getX() + 5, button.getCentreY()), pageColour);
    EXPECT_TRUE(foundation::testing::anyPixelIs(general, button.reduced(6), accent));
    EXPECT_EQ(foundation::testing::textRunsIn(general, button.reduced(6), pageColour, 4), 2)
        << "\"Check\" and \"now...\"";
}

} // namespace
} // namespace quenlark::lumatrope
