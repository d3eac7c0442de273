/*
 * Each QuitSignals saves the previous SIGTERM and SIGINT actions and installs a handler that only
 * stores to an atomic flag, and its timer then runs the quit action on the message thread.
 */
#include "app/main/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace quenlark::lumatrope {

namespace {

std::atomic<bool> quitRequested{false};
struct sigaction previousTerm {};
struct sigaction previousInt {};

void raiseQuitFlag(int) {
    quitRequested.store(true);
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quitAction) : quit(std::move(quitAction)) {
    quitRequested.store(false);
    struct sigaction action {};
    action.sa_handler = raiseQuitFlag;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previousTerm);
    sigaction(SIGINT, &action, &previousInt);
    startTimer(50);
}

QuitSignals::~QuitSignals() {
    stopTimer();
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
}

void QuitSignals::timerCallback() {
    // exchange clears the flag, so several signals between two ticks cause a single quit.
    if (quitRequested.exchange(false))
        quit();
}

} // namespace quenlark::lumatrope
