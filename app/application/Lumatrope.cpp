/*
 * Builds, runs and tears down the application object. The constructor creates the long-lived parts
 * in dependency order, starts logging once the settings folder is known, and opens the main window
 * through the command manager. start() then registers the persisted settings, which loads the
 * stored values, builds the settings windows, prepares the GL passes and starts the timer that
 * drives update(). Settings changes reach their effects through observers: member-function
 * observers for the connection host, the update checks and the tray click, and lambda observers
 * that copy values into engine-wide globals. The destructor undoes these steps in an order that
 * writes the settings while the windows still exist.
 */
#include "app/application/Lumatrope.h"

#include "app/application/ProductInfo.h"
#include "app/windows/MainWindowX11.h"
#include "engine/settings/EngineDefaults.h"
#include "foundation/diagnostics/Console.h"
#include "foundation/diagnostics/Logging.h"
#include "foundation/files/Watchdog.h"
#include "foundation/livesetup/BundledContent.h"
#include "foundation/settings/SettingsFolder.h"
#include "foundation/util/TimeSource.h"
#include "platform/gl/AlertErrorReporter.h"
#include "render/Renderer.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace quenlark::lumatrope {

namespace {

// Tests pass a folder; an empty path means the user's default folder for the product.
std::filesystem::path settingsFolderOf(const LumatropeOptions& options) {
    return options.settingsFolder.empty() ? foundation::defaultSettingsFolder(productName)
                                          : options.settingsFolder;
}

} // namespace

Lumatrope::Lumatrope(LumatropeOptions runOptions)
    : options(std::move(runOptions)), engine(options.connection),
      quitGuard([this] { return isLivePlaying(); },
                options.quitConfirmer ? options.quitConfirmer : QuitGuard::messageBox([this] {
                    auto* window = firstWindow();
                    return window != nullptr ? &window->getComponent() : nullptr;
                })) {
    // The window manager must exist before any setting persists "windows". Building the factory
    // may also create the one GL context.
    windowManager = std::make_unique<WindowManager>(outputWindowFactory());
    // This is set before the About window is built below, so that window's getLookAndFeel()
    // returns this member.
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    updater = std::make_unique<foundation::Updater>(foundation::Updater::configuredAppcastUrl(), productName,
                                                    productVersion, std::to_string(productBuild));
    updater->setMessageBox([](const std::string& title, const std::string& text) {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, text);
    });
    // Without a tray host, trayIcon stays null, and every later use checks it first.
    if (isTrayHostAvailable())
        trayIcon = std::make_unique<TrayIcon>(getConnection().getConnectionStatus());
    preferencesManager = std::make_unique<foundation::PreferencesManager>(productName, settingsDefaults(),
                                                                          settingsFolderOf(options));

    aboutWindow = std::make_unique<foundation::AboutWindow>(productInfo());

    // The log file lives in the settings folder, so logging can start only after the preferences
    // manager exists.
    logging::initialize(foundation::logFileIn(preferencesManager->getSettingsFolder()));
    spdlog::info("Lumatrope {} ({}) launching", productVersion, productRevision);
    logging::flush();

    const auto info = productInfo();
    foundation::setInstalledContentVersion(info.major, info.minor);
    // The second text joins the name with major and minor; for 2 and 1 it ends in " 2.1". The
    // control-surface check runs each time the installer calls it, not once here.
    installer = std::make_unique<Installer>(
        installerDelegate,
        InstallerSettings{info.name, fmt::format("{} {}.{}", info.name, info.major, info.minor),
                          [this] { return getConnection().isControlSurfaceAlive(); }});

    videoBackend = VideoBackend::create(0);
    // Observers are attached after the updater, tray icon and installer exist, because their
    // callbacks use all three.
    attachObservers();
    getCommandManager().registerAllCommandsForTarget(this);
    // Opening goes through the command, which shows the first window only if one was made.
    getCommandManager().invokeDirectly(openMainWindowCommand, true);

    spdlog::info("Lumatrope finished launching");
    logging::flush();
}

Lumatrope::~Lumatrope() {
    // The timer is stopped first so that no update() runs while the other parts are torn down.
    linkService.reset();
    // The lambda observers capture this and write globals, so they are removed by id before
    // anything they touch goes away.
    defaultBlendMode.removeObserver(defaultBlendModeObserver);
    defaultStretchMode.removeObserver(defaultStretchModeObserver);
    crossfadeMode.removeObserver(crossfadeModeObserver);
    settings.connectToRemoteIp.removeObserver(remoteLiveObserver);
    // The settings are written while every window still holds its state.
    preferencesManager.reset();
    preferences.reset();
    controlWindow.reset();
    // Detaching must come before trayIcon is reset, because it reaches through trayIcon.
    detachObservers();
    trayIcon.reset();
    engine.clearPlugins();
    foundation::Watchdog::unwatchAll();
    aboutWindow.reset();
    // The default is cleared before the lookAndFeel member is destroyed, so JUCE holds no pointer
    // to a destroyed look-and-feel.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void Lumatrope::start() {
    registerSettings();
    // The windows are built after registration, so they open on the stored values.
    buildSettingsWindows();
    // Without a renderer, outputPasses stays null and draw() leaves its targets untouched.
    if (Renderer::getInstance() != nullptr) {
        engine.createBlendShaders();
        outputPasses = std::make_unique<OutputPasses>();
    } else {
        spdlog::error("No OpenGL renderer: nothing will be drawn");
    }
    foundation::Console::write(foundation::ConsoleMessage(0, "Lumatrope started."));
    // The timer comes last: its callback runs update(), which needs everything above to exist.
    linkService = std::make_unique<LinkServiceTimer>([this] { update(); }, foundation::currentTimeSeconds);
}

void Lumatrope::buildSettingsWindows() {
    preferences = std::make_unique<Preferences>(*this);
    controlWindow = std::make_unique<ControlWindow>(
        PerformanceFigures{settings.averageFps, settings.minimumFrameTime, settings.maximumFrameTime});
}

foundation::ApplicationInfo Lumatrope::getApplicationInfo() const {
    return productInfo();
}

foundation::Connection& Lumatrope::getConnection() {
    return *foundation::LiveEngineBase::getConnection();
}

nlohmann::json Lumatrope::settingsDefaults() {
    return {{"networkAddress", "127.0.0.1"},
            {"sameAsWindow", true},
            {"resolutionOption", "sameAsWindow"},
            {"checkerboardBackground", false},
            {"manualRenderWidth", 640},
            {"manualRenderHeight", 480},
            {"targetFrameRate", 60},
            {"showStatusItem", true},
            {"showStatusFps", false},
            {"automaticallyCheckForUpdates", true},
            {"sendUsageData", true},
            {"numberOfWindows", 1},
            {"defaultBlendMode", 0},
            {"defaultStretchMode", 0},
            {"crossfadeMode", "default"}};
}

// The match is exact and case-sensitive, so "default" or any other text selects the standard
// crossfade.
bool Lumatrope::isEqualPowerCrossfade(const std::string& mode) {
    return mode == "equalPower";
}

// When connectToRemoteIp is false, the address is ignored and the loopback host is used. When
// true, the typed address is used as is, even if it is empty.
std::string Lumatrope::liveHost(bool connectToRemoteIp, const std::string& networkAddress) {
    return connectToRemoteIp ? networkAddress : "127.0.0.1";
}

// Each persist call binds a key in the store to a live value, and the stored value is loaded at
// registration.
void Lumatrope::registerSettings() {
    auto& store = *preferencesManager;
    store.persist("networkAddress", settings.networkAddress);
    store.persist("connectToRemoteIp", settings.connectToRemoteIp);
    store.persist("masterSyphonOut", settings.masterSyphonOut);
    store.persist("returnTracksSyphonOut", settings.returnTracksSyphonOut);
    store.persist("syphonAlphaOut", settings.syphonAlphaOut);
    store.persist("fileSearchPath", fileSearchPath);
    store.persist("sameAsWindow", settings.sameAsWindow);
    store.persist("resolutionOption", settings.resolutionOption);
    store.persist("checkerboardBackground", settings.checkerboardBackground);
    store.persist("manualRenderWidth", settings.manualRenderWidth);
    store.persist("manualRenderHeight", settings.manualRenderHeight);
    store.persist("targetFrameRate", settings.targetFrameRate);
    store.persist("showStatusItem", settings.showStatusItem);
    store.persist("showStatusFps", settings.showStatusFps);
    store.persist("automaticallyCheckForUpdates", settings.automaticallyCheckForUpdates);
    store.persist("sendUsageData", settings.sendUsageData);
    store.persist("defaultBlendMode", defaultBlendMode);
    store.persist("defaultStretchMode", defaultStretchMode);
    store.persist("crossfadeMode", crossfadeMode);
    // The saved window states first: the window count then makes the windows with them.
    store.persist("windows", *windowManager);
    store.persist("numberOfWindows", windowManager->numberOfWindows);
}

void Lumatrope::attachObservers() {
    // The same observer handles both host inputs. connectToRemoteIp also gets a lambda observer
    // below for the installer.
    settings.connectToRemoteIp.addObserver(this, &Lumatrope::observableChanged);
    settings.networkAddress.addObserver(this, &Lumatrope::observableChanged);
    settings.checkForUpdatesNow.addObserver(this, &Lumatrope::observableChanged);
    settings.automaticallyCheckForUpdates.addObserver(this, &Lumatrope::observableChanged);
    if (trayIcon)
        trayIcon->clicked.addObserver(this, &Lumatrope::observableChanged);
    defaultBlendModeObserver =
        defaultBlendMode.addObserver([this](foundation::Observable*, foundation::ObservableEvent) {
            gDefaultBlendMode = defaultBlendMode.value;
        });
    defaultStretchModeObserver =
        defaultStretchMode.addObserver([this](foundation::Observable*, foundation::ObservableEvent) {
            gDefaultStretchMode = defaultStretchMode.value;
        });
    crossfadeModeObserver =
        crossfadeMode.addObserver([this](foundation::Observable*, foundation::ObservableEvent) {
            gEqualPowerCrossfade = isEqualPowerCrossfade(crossfadeMode.value);
        });
    remoteLiveObserver =
        settings.connectToRemoteIp.addObserver([this](foundation::Observable*, foundation::ObservableEvent) {
            // The installer watches for a local host only when the link is not set to a remote
            // address.
            installer->setWatchingForLocalLive(!settings.connectToRemoteIp.value);
        });
}

void Lumatrope::detachObservers() {
    settings.networkAddress.removeObserver(this, &Lumatrope::observableChanged);
    settings.connectToRemoteIp.removeObserver(this, &Lumatrope::observableChanged);
    settings.checkForUpdatesNow.removeObserver(this, &Lumatrope::observableChanged);
    settings.automaticallyCheckForUpdates.removeObserver(this, &Lumatrope::observableChanged);
    if (trayIcon)
        trayIcon->clicked.removeObserver(this, &Lumatrope::observableChanged);
}

// Events are dispatched by comparing the source pointer with each observed value.
void Lumatrope::observableChanged(foundation::Observable* source, foundation::ObservableEvent event) {
    if (source == &settings.networkAddress || source == &settings.connectToRemoteIp) {
        // Every commit of the address field notifies; only a new host, or a name that now
        // resolves to another address, leaves the old one (names are looked up beside the
        // frames, which go on meanwhile). At attachment the host is set regardless, which
        // tells a Live still holding an earlier run's registration that it is gone.
        const auto host = liveHost(settings.connectToRemoteIp.value, settings.networkAddress.value);
        if (event == foundation::ObservableEvent::Added)
            getConnection().setHost(host);
        else
            getConnection().updateHost(host);
    } else if (source == &settings.automaticallyCheckForUpdates) {
        // This also runs when the observer is attached, so the stored preference reaches the
        // updater at start.
        updater->setAutomaticallyCheckForUpdates(settings.automaticallyCheckForUpdates.value);
    } else if (source == &settings.checkForUpdatesNow && event == foundation::ObservableEvent::Changed) {
        updater->checkForUpdates();
    } else if (trayIcon && source == &trayIcon->clicked && event == foundation::ObservableEvent::Changed) {
        getCommandManager().invokeDirectly(openConsoleWindowCommand, true);
    }
}

void Lumatrope::transportStarted(const foundation::live::TransportState& state) {
    engine.transportStarted(state);
}

void Lumatrope::transportStopped(const foundation::live::TransportState& state) {
    engine.transportStopped(state);
}

void Lumatrope::transportJumped(const foundation::live::TransportState& state) {
    engine.transportJumped(state);
}

void Lumatrope::tempoChanged(const foundation::live::TransportState& state) {
    engine.tempoChanged(state);
}

void Lumatrope::liveStateReset() {
    // The video backend may be null, hence the check.
    engine.clearPlugins();
    if (videoBackend)
        videoBackend->clearAssetCache();
}

void Lumatrope::trackNamesChanged() {
    // The message carries a single integer argument, 1.
    getConnection().sendToDevices(foundation::live::OscOutMessage("/quenlark/updateTrackNames").add(1));
}

WindowManager::WindowFactory Lumatrope::outputWindowFactory() {
    if (options.windowFactory)
        return options.windowFactory;
    // The one context and its renderer, whether or not any window opens.
    outputGraphics = std::make_unique<OutputGraphics>(std::make_shared<platform::gl::AlertErrorReporter>());
    return makeOutputWindowFactory(*this, *outputGraphics);
}

bool Lumatrope::firstWindowLinksFader() const {
    const auto* window = firstWindow();
    return window != nullptr && window->linkFader.value;
}

bool Lumatrope::isLivePlaying() const {
    const auto state = foundation::LiveEngineBase::getConnection()->getLiveState();
    // A missing live state counts as not playing, so quitting does not ask.
    return state != nullptr && state->getTransport().isPlaying();
}

} // namespace quenlark::lumatrope
