/*
 * Serves the menus and commands. Menu names and each menu's command list come from the command
 * table, where a zero entry becomes a separator. perform() maps each command id to an action on
 * the windows, the installer, the updater or the browser, and returns false for ids it does not
 * handle. Quitting goes through the quit guard, which may ask first, and then stops either the
 * injected message loop or JUCE's dispatch loop.
 */
#include "app/application/Lumatrope.h"

#include "app/commands/BrowserLauncher.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "ui/application/CommandMenuItems.h"

#include <spdlog/spdlog.h>

namespace quenlark::lumatrope {

namespace {

// Shows a window that may have been hidden, in front of the others.
void showInFront(juce::Component* window) {
    // The windows are null until start() builds them, so the commands do nothing before then.
    if (window == nullptr)
        return;
    window->setVisible(true);
    window->toFront(true);
}

} // namespace

juce::StringArray Lumatrope::getMenuBarNames() {
    return menuNames();
}

juce::PopupMenu Lumatrope::getMenuForIndex(int, const juce::String& name) {
    juce::PopupMenu menu;
    for (const auto command : menuCommands(name)) {
        if (command == 0)
            menu.addSeparator();
        else
            foundation::addCommandItem(menu, getCommandManager(), command);
    }
    return menu;
}

void Lumatrope::getAllCommands(juce::Array<juce::CommandID>& commands) {
    for (const auto command : applicationCommands())
        commands.add(command);
}

void Lumatrope::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) {
    describeCommand(command, info);
    if (command == toggleFullscreenCommand) {
        const auto* window = firstWindow();
        // The item is unticked when there is no window.
        info.setTicked(window != nullptr && window->fullscreen.value);
    }
}

bool Lumatrope::perform(const InvocationInfo& invocation) {
    switch (invocation.commandID) {
    case quitCommand:
        requestQuit();
        return true;
    case openMainWindowCommand:
        if (auto* window = firstWindow())
            window->setVisible(true);
        return true;
    case toggleFullscreenCommand:
        if (auto* window = firstWindow()) {
            window->fullscreen.value = !window->fullscreen.value;
            // The value is flipped first, then notify() lets the window's observers apply it.
            window->fullscreen.notify();
        }
        return true;
    case openInstallerCommand:
        installer->showFrom(0);
        installer->toFront(true);
        return true;
    case openDemoSetCommand:
        installerDelegate.openDemoProject();
        return true;
    case openSettingsCommand:
        showInFront(preferences.get());
        return true;
    case openConsoleWindowCommand:
        showInFront(controlWindow.get());
        return true;
    case openAboutWindowCommand:
        showInFront(aboutWindow.get());
        return true;
    case checkForUpdatesCommand:
        updater->checkForUpdates();
        return true;
    case readManualCommand:
    case getSupportCommand: {
        // The manual and support commands share one branch that only picks the link. A failure to
        // open is logged, and the command still counts as handled.
        const auto* url = invocation.commandID == readManualCommand ? manualUrl : supportUrl;
        if (!openInBrowser(url))
            spdlog::error("Could not open {}", url);
        return true;
    }
    default:
        return false;
    }
}

void Lumatrope::requestQuit() {
    quitGuard.request([this] { stopMessageLoop(); });
}

void Lumatrope::quitNow() {
    // The quit guard is bypassed, so there is no confirmation even while the transport plays.
    stopMessageLoop();
}

void Lumatrope::stopMessageLoop() {
    // Tests pass their own function to end a run without JUCE's loop.
    if (options.stopMessageLoop)
        options.stopMessageLoop();
    else
        juce::MessageManager::getInstance()->stopDispatchLoop();
}

} // namespace quenlark::lumatrope
