#pragma once

#include "foundation/diagnostics/Console.h"
#include "tests/foundation/support/MessageLoop.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quenlark::foundation::testing {

// Makes the test's thread the message thread and records what reaches the console.
class ConsoleRecorder {
  public:
    ConsoleRecorder() {
        Console::forgetRecentMessages();
        listener = Console::addMessageListener(
            [this](const ConsoleMessage& message) { messages.push_back(message); });
    }
    ~ConsoleRecorder() {
        deliverPending();
        Console::removeMessageListener(listener);
    }

    // Runs the console deliveries posted so far: they come before a marker posted now.
    void deliverPending() {
        auto delivered = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([delivered] { *delivered = true; });
        loop.runUntil([&delivered] { return *delivered; });
    }

    // How many messages of that level and text have been delivered.
    int count(int level, const std::string& text) {
        deliverPending();
        return static_cast<int>(
            std::count_if(messages.begin(), messages.end(), [&](const ConsoleMessage& message) {
                return message.level == level && message.text == text;
            }));
    }

    std::vector<ConsoleMessage> messages;

  private:
    MessageLoop loop;
    Console::ListenerId listener = 0;
};

} // namespace quenlark::foundation::testing
