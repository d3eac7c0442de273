/*
 * Sets up the console window around a member content component and brings it up when the console
 * reports an error. The content's constrainer governs resizing, so the window's minimum height
 * follows the panels.
 */
#include "app/console/ControlWindowBase.h"

namespace quenlark::foundation {

ControlWindowBase::ControlWindowBase() : BaseJuceWindow("Console", juce::DocumentWindow::closeButton) {
    setUsingNativeTitleBar(true);
    // Non-owned because the content is a member; the second argument makes the window resize to
    // fit the content's size.
    setContentNonOwned(&content, true);
    setConstrainer(&content.getConstrainer());
    setResizable(true, true);
    centreWithSize(content.getWidth(), content.getHeight());
    setAlwaysOnTop(true);
    // Only Error notifications show the window; other types are ignored.
    notificationListener = Console::addNotificationListener([this](Console::NotificationType type) {
        if (type == Console::NotificationType::Error)
            errorNotified();
    });
}

// The content is a member: the window lets go of it before it goes.
ControlWindowBase::~ControlWindowBase() {
    Console::removeNotificationListener(notificationListener);
    // The constrainer belongs to the content, so the window drops its pointer before the content
    // is cleared.
    setConstrainer(nullptr);
    clearContentComponent();
}

void ControlWindowBase::addControlComponent(std::shared_ptr<ControlComponent> panel) {
    content.addHolder(std::make_shared<ControlComponentHolder>(std::move(panel)));
}

void ControlWindowBase::closeButtonPressed() {
    setVisible(false);
}

void ControlWindowBase::errorNotified() {
    setVisible(true);
    toFront(true);
}

} // namespace quenlark::foundation
