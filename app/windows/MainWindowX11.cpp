#include "app/windows/MainWindowX11.h"

#include "app/settings/ResolutionOption.h"
#include "app/windows/OutputGraphics.h"
#include "app/windows/WindowManager.h"
#include "app/windows/WindowText.h"
#include "render/OpenGLFbo.h"
#include "render/Renderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

namespace quenlark::lumatrope {

using foundation::Observable;
using foundation::ObservableEvent;

namespace {

// The window's frame buffer: 8 bits per channel, clamped, linear.
constexpr TextureFormat windowFboFormat{false, false, WrapMode::ClampToEdge, 1};

const char* keyEventName(const juce::KeyPress& key) {
    return key.getModifiers().isShiftDown() ? "shift-space" : "space";
}

} // namespace

MainWindowX11::MainWindowX11(OutputWindowHost& windowHost, OutputGraphics& graphics)
    : foundation::BaseJuceWindow("Lumatrope", juce::DocumentWindow::allButtons), host(windowHost),
      surface(content, graphics.getContext()), placement(*this, [this] { saveGeometry(); }) {
    // Clicks on the picture reach the window (double-click: full screen).
    content.setInterceptsMouseClicks(false, false);
    content.setOpaque(true);
    setContentNonOwned(&content, false);
    setUsingNativeMenu(true);
    setResizable(true, true);
    setUsingNativeTitleBar(true);
    // Shown once it has its place (see rectChanged).
    addToDesktop(getDesktopWindowStyleFlags());

    auto& connectionStatus = host.getConnection().getConnectionStatus();
    host.getTargetFrameRate().addObserver(this, &MainWindowX11::targetFrameRateChanged);
    host.getAverageFps().addObserver(this, &MainWindowX11::averageFpsChanged);
    statusObserverId = connectionStatus.addObserver([this, &connectionStatus](Observable*, ObservableEvent) {
        statusText = foundation::Connection::statusToString(connectionStatus.value);
        updateTitle();
    });
    rect.addObserver(this, &MainWindowX11::rectChanged);
    alwaysOnTop.addObserver(this, &MainWindowX11::alwaysOnTopChanged);
    MainWindow::fullscreen.addObserver(this, &MainWindowX11::fullscreenChanged);
}

MainWindowX11::~MainWindowX11() {
    stopTimer();
    host.getConnection().getConnectionStatus().removeObserver(statusObserverId);
    rect.removeObserver(this, &MainWindowX11::rectChanged);
    alwaysOnTop.removeObserver(this, &MainWindowX11::alwaysOnTopChanged);
    MainWindow::fullscreen.removeObserver(this, &MainWindowX11::fullscreenChanged);
    host.getTargetFrameRate().removeObserver(this, &MainWindowX11::targetFrameRateChanged);
    host.getAverageFps().removeObserver(this, &MainWindowX11::averageFpsChanged);
    windowFbo.reset();
    clearContentComponent();
}

void MainWindowX11::setVisible(bool shouldBeVisible) {
    juce::DocumentWindow::setVisible(shouldBeVisible);
}

glm::ivec2 MainWindowX11::getFrameSize() const {
    return {content.getWidth(), content.getHeight()};
}

// The Live link and the frame's update go on whatever the window's size. A window without
// area, or without a usable surface (its context or surface failed and said so), draws
// nothing. A window larger than the graphics' largest frame buffer (a video wall) draws
// into the largest of its proportions, stretched over the window.
void MainWindowX11::timerCallback() {
    host.update();
    const glm::ivec2 frameSize = getFrameSize();
    if (frameSize.x <= 0 || frameSize.y <= 0)
        return;
    Renderer* renderer = Renderer::getInstance();
    if (renderer == nullptr || !surface.makeCurrent())
        return;
    const glm::ivec2 bufferSize = fitRenderSize(frameSize, largestFrameBufferSide());
    if (needsResize(windowFbo, bufferSize))
        windowFbo = renderer->createFbo(bufferSize, windowFboFormat);
    host.render(frameSize);
    host.draw(windowFbo);
    showFrame(bufferSize);
}

// The frame buffer is copied over the whole surface (the content area in device pixels),
// smoothly where it is stretched.
void MainWindowX11::showFrame(glm::ivec2 bufferSize) {
    const auto* fbo = dynamic_cast<const OpenGLFbo*>(windowFbo.get());
    if (fbo == nullptr)
        return;
    const glm::ivec2 surfaceSize = surface.getSurfaceSize();
    const bool stretched = bufferSize.x < surfaceSize.x || bufferSize.y < surfaceSize.y;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo->getId());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, bufferSize.x, bufferSize.y, 0, 0, surfaceSize.x, surfaceSize.y,
                      GL_COLOR_BUFFER_BIT, stretched ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    surface.swapBuffers();
}

void MainWindowX11::updateTitle() {
    setName(outputWindowTitle(statusText, fpsText, host.getShowStatusFps().value));
}

juce::ApplicationCommandTarget* MainWindowX11::getNextCommandTarget() {
    return host.getApplicationCommandTarget();
}

void MainWindowX11::mouseDoubleClick(const juce::MouseEvent&) {
    MainWindow::fullscreen.value = !MainWindow::fullscreen.value;
    MainWindow::fullscreen.notify();
}

// Only shift is looked at: Ctrl+Space is "space" too.
bool MainWindowX11::keyPressed(const juce::KeyPress& key) {
    if (key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    host.getConnection().sendToControlSurface(
        foundation::live::OscOutMessage("/quenlark/keyevent").add(keyEventName(key)));
    return true;
}

// The window manager's close (its button, Alt+F4): the application's Quit, at once.
void MainWindowX11::userTriedToCloseWindow() {
    invokeDirectly(juce::StandardApplicationCommandIDs::quit, false);
}

// The toolkit's own title bar (full screen) only hides the window; the timer goes on.
void MainWindowX11::closeButtonPressed() {
    setVisible(false);
}

void MainWindowX11::moved() {
    juce::DocumentWindow::moved();
    saveGeometry();
}

void MainWindowX11::resized() {
    juce::DocumentWindow::resized();
    saveGeometry();
}

// Also in full screen, so the geometry is saved at once. Not while the window manager may
// still be putting the window somewhere else.
void MainWindowX11::saveGeometry() {
    if (!isVisible() || placement.isSettling())
        return;
    rect.value = withoutFrameExtents(getWindowStateAsString().toStdString());
    rect.notify();
}

void MainWindowX11::targetFrameRateChanged(Observable*, ObservableEvent) {
    startTimerHz(host.getTargetFrameRate().value);
}

void MainWindowX11::averageFpsChanged(Observable*, ObservableEvent) {
    fpsText = frameRateText(host.getAverageFps().value);
    updateTitle();
}

// A text the toolkit cannot read leaves the window where it is. A place given from outside
// (a saved state, the settings) that would leave no picture below the menu bar is replaced
// by the last good one, the default before the first, so that it is not saved and brought
// back. The window has no place when the observer is attached; the first one shows it, so
// that its X window is framed where it belongs rather than moved there.
void MainWindowX11::rectChanged(Observable*, ObservableEvent event) {
    if (event == ObservableEvent::Added)
        return;
    const bool givenFromOutside = withoutFrameExtents(getWindowStateAsString().toStdString()) != rect.value;
    const bool showsPicture = leavesPictureArea(rect.value);
    if (givenFromOutside && !showsPicture) {
        refusePlace();
        return;
    }
    if (showsPicture)
        lastGoodRect = rect.value;
    const bool firstPlace = !placed;
    const bool moved = givenFromOutside && restoreWindowStateFromString(rect.value);
    if (firstPlace) {
        placed = true;
        juce::DocumentWindow::setVisible(true);
    }
    if ((firstPlace || moved) && !isFullScreen())
        placement.keep(getBounds());
}

bool MainWindowX11::leavesPictureArea(const std::string& windowState) {
    const auto place = readWindowState(windowState);
    const auto bars = getContentComponentBorder();
    return place && place->width > bars.getLeftAndRight() && place->height > bars.getTopAndBottom();
}

void MainWindowX11::refusePlace() {
    const std::string refused = rect.value;
    rect.value =
        lastGoodRect.empty() ? WindowManager::defaultWindowState()["rect"].get<std::string>() : lastGoodRect;
    spdlog::warn("An output window cannot show a picture at \"{}\": it takes \"{}\"", refused, rect.value);
    rect.notify();
}

// The toolkit makes a new X window for the change, which forgets its own full-screen mode
// and is framed anew.
void MainWindowX11::alwaysOnTopChanged(Observable*, ObservableEvent) {
    const bool toolkitFullScreen = isFullScreen();
    const auto bounds = placement.getTarget().value_or(getBounds());
    setAlwaysOnTop(alwaysOnTop.value);
    if (toolkitFullScreen && !isFullScreen())
        setFullScreen(true);
    else if (!toolkitFullScreen && isVisible())
        placement.keep(bounds);
}

// Every window starts windowed: there is nothing to restore when the observer is attached.
void MainWindowX11::fullscreenChanged(Observable*, ObservableEvent event) {
    if (event == ObservableEvent::Added)
        return;
    const bool full = MainWindow::fullscreen.value;
    setUsingNativeMenu(!full);
    setUsingNativeTitleBar(!full);
    if (full) {
        restoreBounds = placement.getTarget().value_or(getScreenBounds());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(restoreBounds);
        if (display != nullptr)
            setBounds(display->totalArea);
        setDraggable(false);
    } else {
        setBounds(restoreBounds);
        setDraggable(true);
        placement.keep(restoreBounds);
    }
}

std::function<std::shared_ptr<MainWindow>()> makeOutputWindowFactory(OutputWindowHost& host,
                                                                     OutputGraphics& graphics) {
    return [&host, &graphics]() -> std::shared_ptr<MainWindow> {
        return std::make_shared<MainWindowX11>(host, graphics);
    };
}

} // namespace quenlark::lumatrope
