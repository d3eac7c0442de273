/*
 * A singleton keeps a table from path text to watchers, guarded by one mutex. The polling thread
 * holds that mutex for each whole pass, has every watcher compare its last-write time, and then
 * sleeps on a condition variable so that stopping wakes it at once. A changed time triggers the
 * watcher's AsyncUpdater, which moves the callback onto the message thread. All paths share one id
 * counter. Callers can count finished passes through waitForNextPoll to keep in step with the
 * thread.
 */
#include "foundation/files/Watchdog.h"

#include "foundation/diagnostics/Console.h"

#include <chrono>
#include <stdexcept>

namespace quenlark::foundation {
namespace {

constexpr auto pollInterval = std::chrono::milliseconds(500);

std::runtime_error missingPath(const std::filesystem::path& path) {
    return std::runtime_error("Failed to find file or directory at: " + path.string());
}

} // namespace

Watchdog::Watcher::Watcher(const std::filesystem::path& watchedPath, Callback watcherCallback,
                           WatcherId watcherId)
    : path(watchedPath), callback(std::move(watcherCallback)), id(watcherId) {
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing, and it is reported as a
    // runtime_error.
    if (!std::filesystem::exists(path, error))
        throw missingPath(path);
    if (!callback)
        throw std::runtime_error("Watcher constructed with empty callback");
}

void Watchdog::Watcher::check() {
    // One query: a path that vanishes between an existence test and a time query would
    // otherwise fail on this thread.
    std::error_code error;
    const auto writeTime = std::filesystem::last_write_time(path, error);
    if (error) {
        Console::write(ConsoleMessage(1, "Path " + path.string() + " disappeared..."));
        return;
    }
    // The first successful check only records a baseline, so nothing fires for the state found. A
    // path missing at first gets its baseline when it appears.
    if (!seen) {
        lastWriteTime = writeTime;
        seen = true;
    } else if (writeTime != lastWriteTime) {
        lastWriteTime = writeTime;
        triggerAsyncUpdate();
    }
}

void Watchdog::Watcher::handleAsyncUpdate() {
    // The callback may unwatch this very path, which destroys this watcher: nothing of it
    // is touched after the call.
    const auto callbackToRun = callback;
    const auto watchedPath = path;
    callbackToRun(watchedPath);
}

Watchdog::~Watchdog() {
    stop();
}

Watchdog& Watchdog::instance() {
    static Watchdog watchdog;
    return watchdog;
}

Watchdog::WatcherId Watchdog::watch(const std::filesystem::path& target, Callback callback) {
    auto& self = instance();
    self.startPolling();
    std::error_code error;
    if (!std::filesystem::exists(target, error))
        throw missingPath(target);
    std::lock_guard lock(self.mutex);
    // The counter advances only after the watcher is built and stored, so a throwing constructor
    // uses up no id. After ids 1 and 2, the next watcher gets 3 whatever its path.
    auto watcher = std::make_unique<Watcher>(target, std::move(callback), self.lastWatcherId + 1);
    // Keyed by path text, so "a/../b" and "b" are separate entries.
    self.watchers[target.string()].push_back(std::move(watcher));
    return ++self.lastWatcherId;
}

void Watchdog::unwatch(const std::filesystem::path& target) {
    auto& self = instance();
    std::lock_guard lock(self.mutex);
    self.watchers.erase(target.string());
}

void Watchdog::unwatch(const std::filesystem::path& target, WatcherId id) {
    auto& self = instance();
    std::lock_guard lock(self.mutex);
    const auto found = self.watchers.find(target.string());
    if (found == self.watchers.end())
        return;
    std::erase_if(found->second, [id](const auto& watcher) { return watcher->getId() == id; });
    if (found->second.empty())
        self.watchers.erase(found);
}

void Watchdog::unwatchAll() {
    instance().removeAllWatchers();
}

void Watchdog::shutdown() {
    instance().stop();
}

bool Watchdog::isRunning() {
    return instance().running;
}

void Watchdog::waitForNextPoll() {
    auto& self = instance();
    std::unique_lock lock(self.mutex);
    // A poll holds the lock from start to end, so none is under way now.
    const auto target = self.finishedPolls + 1;
    // With finishedPolls at 7 this waits for 8, or for the thread to stop.
    self.pollFinished.wait(lock, [&] { return self.finishedPolls >= target || !self.running; });
}

void Watchdog::removeAllWatchers() {
    std::lock_guard lock(mutex);
    watchers.clear();
}

void Watchdog::stop() {
    removeAllWatchers();
    stopPolling();
}

void Watchdog::startPolling() {
    // Only the caller that flips false to true starts the thread.
    if (running.exchange(true))
        return;
    thread = std::thread([this] { poll(); });
}

void Watchdog::stopPolling() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so poll cannot test the predicate and then sleep past the change.
        running = false;
    }
    stopRequested.notify_all();
    pollFinished.notify_all();
    // Joinable check lets a second shutdown, or one with no thread ever started, pass.
    if (thread.joinable())
        thread.join();
}

void Watchdog::poll() {
    std::unique_lock lock(mutex);
    while (running) {
        for (auto& [pathText, pathWatchers] : watchers)
            for (auto& watcher : pathWatchers)
                watcher->check();
        ++finishedPolls;
        pollFinished.notify_all();
        // The mutex is released only during this wait, which is the only time watch and unwatch
        // can take it.
        stopRequested.wait_for(lock, pollInterval, [this] { return !running; });
    }
}

} // namespace quenlark::foundation
