/*
 * Ties each window into the application's command system: unhandled commands and shortcut keys go
 * to the application, which also serves as the menu bar model.
 */
#include "ui/windows/BaseJuceWindow.h"

#include "ui/application/Application.h"

namespace quenlark::foundation {

BaseJuceWindow::BaseJuceWindow(const std::string& title, int buttons)
    : juce::DocumentWindow(title, juce::Colour(1, 1, 1), buttons, true) {
    // Without an application instance the window gets no commands and no shortcut listener.
    if (auto* application = Application::getInstance()) {
        auto& commands = application->getCommandManager();
        commands.registerAllCommandsForTarget(this);
        addKeyListener(commands.getKeyMappings());
    }
    setWantsKeyboardFocus(true);
}

BaseJuceWindow::~BaseJuceWindow() {
    // The menu bar model is detached before the window is destroyed.
    setMenuBar(nullptr);
    if (auto* application = Application::getInstance())
        removeKeyListener(application->getCommandManager().getKeyMappings());
}

void BaseJuceWindow::setUsingNativeMenu(bool useMenu) {
    useNativeMenu = useMenu;
    // The application is the menu bar's model; nullptr removes the bar.
    setMenuBar(useMenu ? Application::getInstance() : nullptr);
}

void BaseJuceWindow::updateTitle() {
    // Calling through BaseWindow picks the virtual getTitle, not Component::getTitle.
    const BaseWindow& window = *this; // the virtual title, not the toolkit's
    setName(window.getTitle());
}

// Commands this window doesn't handle go on to the application.
juce::ApplicationCommandTarget* BaseJuceWindow::getNextCommandTarget() {
    return Application::getInstance();
}

} // namespace quenlark::foundation
