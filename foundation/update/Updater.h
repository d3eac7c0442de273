#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quenlark::foundation {

// Checks the maker's update feed (an appcast) for a newer release and tells the user.
// It only checks: it never downloads or runs anything, and the link of a newer release is
// shown as text. The feed is fetched on a worker thread; answers reach the message box on
// the message thread. A check asked for by the user always answers (newer, up to date, or
// why it failed); an automatic check, shortly after start and then daily, speaks only of
// a newer release. All calls are made on the message thread.
class Updater : private juce::Timer {
  public:
    // Shows a message to the user; supplied by the application. Without one, answers go
    // to the log.
    using MessageBox = std::function<void(const std::string& title, const std::string& text)>;

    // `appcastUrl` empty means no feed is configured. Releases are compared by `build`
    // when given, else by `version`.
    Updater(const std::string& appcastUrl, const std::string& applicationName, const std::string& version,
            const std::optional<std::string>& build);
    // Stops a running check and waits for its thread.
    ~Updater() override;

    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    void setMessageBox(MessageBox box);

    // The check the user asked for.
    void checkForUpdates();
    // The automatic check: silent unless a newer release exists.
    void checkInBackground();
    void setAutomaticallyCheckForUpdates(bool enabled);

    bool isChecking() const { return checking; }

    // The feed address this build was configured with; empty when none.
    static std::string configuredAppcastUrl();

  private:
    struct Answer;

    void startCheck(bool answerAlways);
    Answer check() const;
    void deliver(const Answer& answer);
    void show(const std::string& title, const std::string& text) const;
    void timerCallback() override;

    const std::string appcastUrl;
    const std::string applicationName;
    const std::string version;
    const std::string comparedVersion;
    MessageBox messageBox;

    std::thread worker;
    std::atomic<bool> cancelled{false};
    bool checking = false;
    bool answerAlways = false;
    std::optional<double> lastAutomaticCheck;
    // Lets a posted answer know whether this object still exists.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace quenlark::foundation
