/*
 * Gates a quit request on Live's transport state, asking the user through an injected confirmer
 * while Live plays. A shared flag, cleared by the destructor and reached through a weak pointer,
 * lets an answer that comes late find that the guard is gone.
 */
#include "app/commands/QuitGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenlark::lumatrope {

QuitGuard::QuitGuard(std::function<bool()> livePlaying, Confirmer askUser)
    : isLivePlaying(std::move(livePlaying)), confirmer(std::move(askUser)) {}

// Clears the flag the pending answer checks, so an answer that arrives after destruction does
// nothing.
QuitGuard::~QuitGuard() {
    *alive = false;
}

void QuitGuard::request(std::function<void()> quit) {
    if (!isLivePlaying()) {
        quit();
        return;
    }
    // A second request while a box is open is dropped, together with its quit callback.
    if (confirming)
        return;
    confirming = true;
    confirmer([this, token = std::weak_ptr<bool>(alive), quit = std::move(quit)](bool confirmed) {
        const auto guardAlive = token.lock();
        if (guardAlive == nullptr || !*guardAlive)
            return;
        // Reset only when an answer arrives, so until the confirmer answers, every later request
        // made while Live plays is ignored.
        confirming = false;
        if (confirmed)
            quit();
    });
}

// Result 0 is Cancel, so any other result counts as OK. The window is looked up when the box
// opens, not when the confirmer is made.
QuitGuard::Confirmer QuitGuard::messageBox(std::function<juce::Component*()> associatedComponent) {
    return [associatedComponent = std::move(associatedComponent)](std::function<void(bool)> answer) {
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::WarningIcon, "Are you sure you want to quit?",
            "This action will stop video playback.", {}, {}, associatedComponent(),
            juce::ModalCallbackFunction::create(
                [answer = std::move(answer)](int result) { answer(result != 0); }));
    };
}

} // namespace quenlark::lumatrope
