/*
 * Keeps the process-wide console state behind one function-local static: two listener lists and a
 * map of recently delivered messages. write only posts a copy to the message thread; deliver runs
 * there, applies the repeat filter, calls the message listeners, then for errors the notification
 * listeners. removeExpiredMessages trims entries older than 5 s so the map does not keep every
 * distinct text.
 */
#include "foundation/diagnostics/Console.h"

#include "foundation/util/TimeSource.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

namespace quenlark::foundation {
namespace {

constexpr double repeatSuppressionSeconds = 5.0;

std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared one, since messages are made on
    // any thread.
    localtime_r(&now, &local);
    char text[64] = {};
    // "%X" is the locale's time form; when it does not fit the 64 bytes strftime returns 0 and the
    // time is empty.
    const auto length = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, length);
}

Console::ListenerId nextListenerId() {
    // One counter serves both lists, so an id is unique across message and notification listeners
    // and is never 0.
    static Console::ListenerId next = 1;
    return next++;
}

// Listeners in registration order. A listener removed while others are being called is
// not called any more; one added meanwhile waits for the next message.
template <typename Listener>
class ListenerList {
  public:
    Console::ListenerId add(Listener listener) {
        const auto id = nextListenerId();
        entries.emplace_back(id, std::move(listener));
        return id;
    }

    void remove(Console::ListenerId id) {
        std::erase_if(entries, [id](const auto& entry) { return entry.first == id; });
    }

    template <typename Argument>
    void callAll(const Argument& argument) const {
        // Iterating a copy keeps the loop valid when a listener adds or removes one; the contains
        // check on the live list then skips any removed meanwhile.
        const auto snapshot = entries;
        for (const auto& [id, listener] : snapshot)
            if (contains(id))
                listener(argument);
    }

  private:
    bool contains(Console::ListenerId id) const {
        return std::any_of(entries.begin(), entries.end(),
                           [id](const auto& entry) { return entry.first == id; });
    }

    std::vector<std::pair<Console::ListenerId, Listener>> entries;
};

struct ConsoleState {
    ListenerList<Console::MessageListener> messageListeners;
    ListenerList<Console::NotificationListener> notificationListeners;
    // (level, text) -> time of the last delivery, on the monotonic clock.
    std::map<std::pair<int, std::string>, double> recentMessages;
};

ConsoleState& state() {
    static ConsoleState instance;
    return instance;
}

} // namespace

ConsoleMessage::ConsoleMessage(int messageLevel, const std::string& messageText)
    : level(messageLevel), text(messageText), time(localTimeNow()) {}

void Console::write(const ConsoleMessage& message) {
    // The lambda captures the message by value, so the caller's object may go as soon as write
    // returns.
    juce::MessageManager::callAsync([message] { deliver(message); });
}

Console::ListenerId Console::addMessageListener(MessageListener listener) {
    return state().messageListeners.add(std::move(listener));
}

Console::ListenerId Console::addNotificationListener(NotificationListener listener) {
    return state().notificationListeners.add(std::move(listener));
}

void Console::removeMessageListener(ListenerId id) {
    state().messageListeners.remove(id);
}

void Console::removeNotificationListener(ListenerId id) {
    state().notificationListeners.remove(id);
}

void Console::removeExpiredMessages() {
    const double now = currentTimeSeconds();
    std::erase_if(state().recentMessages,
                  [now](const auto& entry) { return now - entry.second > repeatSuppressionSeconds; });
}

void Console::forgetRecentMessages() {
    state().recentMessages.clear();
}

void Console::deliver(const ConsoleMessage& message) {
    auto& console = state();
    const double now = currentTimeSeconds();
    const auto key = std::make_pair(message.level, message.text);
    const auto found = console.recentMessages.find(key);
    // Example: delivered at 10.0, the same level and text at 14.0 and 15.0 are dropped, and as the
    // time is not renewed one at 15.1 is delivered.
    if (found != console.recentMessages.end() && now - found->second <= repeatSuppressionSeconds)
        return;
    console.recentMessages[key] = now;
    console.messageListeners.callAll(message);
    // Level 2 is an error.
    if (message.level == 2)
        console.notificationListeners.callAll(NotificationType::Error);
}

} // namespace quenlark::foundation
