#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quenlark::foundation {

// One line of the user-visible console: a level (0 info, 1 warning, 2 error), the text as
// the user reads it, and the local wall-clock time ("HH:MM:SS") at which it was made.
struct ConsoleMessage {
    ConsoleMessage(int level, const std::string& text);

    int level;
    std::string text;
    std::string time;
};

// The user-visible channel. Messages may be written on any thread; they are delivered on
// the message thread, where a message whose level and text were last delivered 5.0 s ago
// or less is dropped (a dropped repeat does not renew the time), so a fault repeated every
// frame shows once every few seconds. Listeners are added and removed on the message thread.
class Console {
  public:
    // Handed to notification listeners; sent for every delivered error.
    enum class NotificationType { Error = 0 };

    using MessageListener = std::function<void(const ConsoleMessage&)>;
    using NotificationListener = std::function<void(NotificationType)>;
    using ListenerId = std::uint64_t;

    // Posts a copy of the message to the message thread and returns at once.
    static void write(const ConsoleMessage& message);

    static ListenerId addMessageListener(MessageListener listener);
    static ListenerId addNotificationListener(NotificationListener listener);
    static void removeMessageListener(ListenerId id);
    static void removeNotificationListener(ListenerId id);

    // Forgets the messages last delivered more than 5.0 s ago; called every frame.
    static void removeExpiredMessages();

    // Forgets every recently delivered message, so the next of each is shown.
    static void forgetRecentMessages();

  private:
    static void deliver(const ConsoleMessage& message);
};

} // namespace quenlark::foundation
