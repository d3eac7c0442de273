#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quenlark::foundation {

// Watches files and folders by polling their last-write time every 500 ms on a thread of
// its own, and calls each watcher's callback on the message thread when the time has
// changed (forwards or backwards). A watched path that is missing is reported on the
// console as a warning on every poll while it stays missing. The operations are static and
// meant for the message thread; `shutdown` must run before JUCE goes.
class Watchdog {
  public:
    using Callback = std::function<void(const std::filesystem::path&)>;
    // Names one watcher, so that one user of a path can stop watching it and leave the others.
    using WatcherId = std::uint64_t;

    // Adds a watcher for `target` and returns its id. Starts the polling thread on the first
    // call, even when the call then fails. Throws std::runtime_error when nothing exists at
    // `target` or the callback is empty.
    static WatcherId watch(const std::filesystem::path& target, Callback callback);

    // Removes every watcher of `target`; a path that is not watched is ignored.
    static void unwatch(const std::filesystem::path& target);
    // Removes the one watcher `id` of `target`; the path's other watchers go on.
    static void unwatch(const std::filesystem::path& target, WatcherId id);

    static void unwatchAll();

    // Removes every watcher and stops and joins the polling thread; a later `watch`
    // starts it again.
    static void shutdown();

    static bool isRunning();

    // Blocks until a whole poll that starts after this call has finished; returns at once
    // when the polling thread is not running.
    static void waitForNextPoll();

    // One watcher of one path; its callback runs through JUCE's asynchronous update, so
    // several changes seen before the message thread gets to it give one call.
    class Watcher : public juce::AsyncUpdater {
      public:
        Watcher(const std::filesystem::path& path, Callback callback, WatcherId id);

        WatcherId getId() const { return id; }

        // Called by the polling thread with the watch table locked.
        void check();

        void handleAsyncUpdate() override;

      private:
        std::filesystem::path path;
        Callback callback;
        WatcherId id;
        std::filesystem::file_time_type lastWriteTime;
        bool seen = false;
    };

  private:
    Watchdog() = default;
    ~Watchdog();

    static Watchdog& instance();

    void removeAllWatchers();
    void stop();
    void startPolling();
    void stopPolling();
    void poll();

    std::mutex mutex;
    std::condition_variable stopRequested;
    std::condition_variable pollFinished;
    std::atomic<bool> running{false};
    std::thread thread;
    std::uint64_t finishedPolls = 0;
    WatcherId lastWatcherId = 0;
    std::map<std::string, std::vector<std::unique_ptr<Watcher>>> watchers;
};

} // namespace quenlark::foundation
