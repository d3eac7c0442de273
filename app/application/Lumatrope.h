#pragma once

#include "app/about/AboutWindow.h"
#include "app/commands/CommandIds.h"
#include "app/commands/QuitGuard.h"
#include "app/console/ControlWindow.h"
#include "app/controller/ApplicationController.h"
#include "app/installer/ApplicationInstallerDelegate.h"
#include "app/installer/Installer.h"
#include "app/preferences/Preferences.h"
#include "app/settings/SettingsValues.h"
#include "app/tick/FrameStatistics.h"
#include "app/tick/LinkServiceTimer.h"
#include "app/tick/OutputPasses.h"
#include "app/tick/SharedOutputs.h"
#include "app/tray/TrayIcon.h"
#include "app/windows/OutputGraphics.h"
#include "app/windows/WindowManager.h"
#include "engine/frame/LiveEngine.h"
#include "foundation/files/FileSearchPath.h"
#include "foundation/live/Connection.h"
#include "foundation/live/model/LiveStateChangedListener.h"
#include "foundation/settings/PreferencesManager.h"
#include "foundation/update/Updater.h"
#include "media/backend/VideoBackend.h"
#include "media/outputs/OutputManager.h"
#include "ui/application/Application.h"
#include "ui/kit/lookandfeel/LumatropeLookAndFeel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace quenlark::lumatrope {

// What a run of the application may be given instead of its defaults (tests).
struct LumatropeOptions {
    // Where the settings file and the log live; empty for the user's settings folder.
    std::filesystem::path settingsFolder;
    foundation::ConnectionConfig connection;
    // Asks whether to quit while Live plays; empty for the message box.
    QuitGuard::Confirmer quitConfirmer;
    // Stops the message loop; empty for JUCE's.
    std::function<void()> stopMessageLoop;
    // Makes the output windows; empty for the program's own, on the one GL context, which
    // is then made at start whatever the number of windows.
    WindowManager::WindowFactory windowFactory;
};

// The application: owns every long-lived part of the program (the settings and their
// store, the engine with the Live link, the published pictures, the video back end, the
// update check, the tray icon), registers the settings, wires them to their effects,
// serves the commands and menus, and runs each frame for the output windows. One exists
// while the program runs. Message thread only.
class Lumatrope : public foundation::LiveStateChangedListener,
                  public foundation::Application,
                  public ApplicationController {
  public:
    explicit Lumatrope(LumatropeOptions options = {});
    ~Lumatrope() override;

    // Registers the settings (loading the stored values) and builds the output passes.
    void start();

    foundation::ApplicationInfo getApplicationInfo() const override;

    // Live link.
    void transportStarted(const foundation::live::TransportState& state) override;
    void transportStopped(const foundation::live::TransportState& state) override;
    void transportJumped(const foundation::live::TransportState& state) override;
    void tempoChanged(const foundation::live::TransportState& state) override;
    void liveStateReset() override;
    void trackNamesChanged() override;

    // Menus.
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int, int) override {}

    // Commands.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& invocation) override;
    // Quits without asking (the system asked the program to end).
    void quitNow();

    // The frame.
    void update() override;
    void render(glm::ivec2 windowSize) override;
    void draw(std::shared_ptr<Fbo> target) override;

    SettingsValues& getSettings() override { return settings; }
    foundation::FileSearchPath& getFileSearchPath() override { return fileSearchPath; }
    WindowManager& getWindowManager() override { return *windowManager; }
    foundation::Connection& getConnection() override;
    juce::ApplicationCommandTarget* getApplicationCommandTarget() override { return this; }
    LiveEngine& getEngine() { return engine; }
    foundation::PreferencesManager& getPreferencesManager() { return *preferencesManager; }
    const FrameStatistics& getFrameStatistics() const { return frameStatistics; }
    const SharedOutputs& getSharedOutputs() const { return sharedOutputs; }
    TrayIcon* getTrayIcon() { return trayIcon.get(); }
    Installer& getInstaller() { return *installer; }

    // Engine-wide defaults, set from the settings.
    foundation::ObservableValue<int> defaultBlendMode{0};
    foundation::ObservableValue<int> defaultStretchMode{0};
    foundation::ObservableValue<std::string> crossfadeMode;

    // The members of the settings defaults object, as the settings file receives them.
    static nlohmann::json settingsDefaults();
    // Whether a "crossfadeMode" text asks for equal-power crossfades.
    static bool isEqualPowerCrossfade(const std::string& mode);
    // The host the Live link talks to.
    static std::string liveHost(bool connectToRemoteIp, const std::string& networkAddress);

  private:
    void observableChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void attachObservers();
    void detachObservers();
    void registerSettings();
    void publishStatistics(double now);
    void renderLiveSet(glm::ivec2 renderSize, foundation::live::LiveState& state);
    glm::ivec2 limitRenderSize(glm::ivec2 asked);
    // The master picture's opacity for the outputs: its track's when the first output
    // window links it to the fader, else 1.
    float outputOpacity(const foundation::live::Track& master) const;
    bool firstWindowLinksFader() const;
    MainWindow* firstWindow() const { return windowManager->getFirstWindow(); }
    WindowManager::WindowFactory outputWindowFactory();
    bool isLivePlaying() const;
    void requestQuit();
    void stopMessageLoop();
    // Builds the settings and console windows, hidden, once the settings are registered.
    void buildSettingsWindows();

    LumatropeOptions options;
    std::unique_ptr<foundation::PreferencesManager> preferencesManager;
    std::uint64_t defaultBlendModeObserver = 0;
    std::uint64_t defaultStretchModeObserver = 0;
    std::uint64_t crossfadeModeObserver = 0;
    // Keeps the installer's watch for Live to this computer.
    std::uint64_t remoteLiveObserver = 0;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<ControlWindow> controlWindow;
    // JUCE's default look-and-feel while the application runs.
    foundation::LumatropeLookAndFeel lookAndFeel;
    SharedOutputs sharedOutputs;
    SettingsValues settings;
    LiveEngine engine;
    OutputManager outputManager;
    ApplicationInstallerDelegate installerDelegate;
    std::unique_ptr<Installer> installer;
    foundation::FileSearchPath fileSearchPath;
    FrameStatistics frameStatistics;
    std::unique_ptr<OutputPasses> outputPasses;
    double lastStatisticsTime = 0.0;
    // The last render size asked for that the graphics could not hold, once reported.
    glm::ivec2 reportedOversize{0};
    std::unique_ptr<LinkServiceTimer> linkService;
    std::unique_ptr<foundation::Updater> updater;
    std::unique_ptr<OutputGraphics> outputGraphics;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<TrayIcon> trayIcon;
    std::unique_ptr<VideoBackend> videoBackend;
    std::unique_ptr<foundation::AboutWindow> aboutWindow;
    QuitGuard quitGuard;
};

} // namespace quenlark::lumatrope
