#pragma once

#include "app/windows/MainWindow.h"
#include "app/windows/OutputWindowHost.h"
#include "platform/gl/GlWindowAttachment.h"
#include "ui/windows/BaseJuceWindow.h"
#include "ui/windows/FramedPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quenlark::lumatrope {

class Fbo;
class OutputGraphics;

// An output window on X11: a toolkit window whose content area is covered by a GL surface
// of its own (a child X window) on the program's one context. Its timer drives the frame:
// update, then render and draw into the window's frame buffer, which is copied to the
// surface and shown; a window without picture area still runs the update. A double-click switches full
// screen; space sends a key event to the control surface; closing the window asks the application to quit. It
// answers no command itself: they all go on to the application. Message thread only.
class MainWindowX11 : public MainWindow, public juce::Timer, public foundation::BaseJuceWindow {
  public:
    MainWindowX11(OutputWindowHost& host, OutputGraphics& graphics);
    ~MainWindowX11() override;

    // The toolkit window's visibility, for the window model and the toolkit alike.
    void setVisible(bool shouldBeVisible) override;
    juce::Component& getComponent() override { return *this; }

    // One frame; the timer calls it at the target frame rate.
    void timerCallback() override;
    // "Lumatrope - Main Out - <status>", and the frame rate when the settings ask for it.
    void updateTitle() override;

    // The size the frame is rendered at: the content area, in logical pixels.
    glm::ivec2 getFrameSize() const;
    const platform::gl::GlWindowAttachment& getSurface() const { return surface; }

    // The host's command target.
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

  private:
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void userTriedToCloseWindow() override;
    void closeButtonPressed() override;
    void moved() override;
    void resized() override;

    void targetFrameRateChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void averageFpsChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void rectChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void alwaysOnTopChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void fullscreenChanged(foundation::Observable* source, foundation::ObservableEvent event);
    void saveGeometry();
    // Whether a window-state text leaves the window a picture area inside its bars.
    bool leavesPictureArea(const std::string& windowState);
    void refusePlace();
    void showFrame(glm::ivec2 bufferSize);

    OutputWindowHost& host;
    juce::Component content;
    platform::gl::GlWindowAttachment surface;
    std::uint64_t statusObserverId = 0;
    std::string statusText;
    std::string fpsText;
    std::shared_ptr<Fbo> windowFbo;
    juce::Rectangle<int> restoreBounds;
    // The last place taken from rect, given back when a place is refused.
    std::string lastGoodRect;
    foundation::FramedPlacement placement;
    // Shown at its first place.
    bool placed = false;
};

// Makes the program's output windows for the window manager.
std::function<std::shared_ptr<MainWindow>()> makeOutputWindowFactory(OutputWindowHost& host,
                                                                     OutputGraphics& graphics);

} // namespace quenlark::lumatrope
