/*
 * Runs update checks on one worker thread at a time and hands their answers back to the message
 * thread. User requests and timer ticks both reach startCheck, which starts the worker. The
 * worker's check fetches and compares the feed, then posts an Answer that deliver turns into a
 * message through show. The checking flag refuses overlapping checks, answerAlways remembers
 * whether any request during a run came from the user, and the alive token lets a posted answer
 * see that the Updater is gone.
 */
#include "foundation/update/Updater.h"

#include "foundation/update/Appcast.h"
#include "foundation/update/HttpFetch.h"
#include "foundation/util/TimeSource.h"
#include "foundation/util/Versions.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>

#ifndef LUMATROPE_UPDATE_FEED_URL
// An empty default gives a build without the macro no feed, so checks are reported as impossible
// or skipped rather than fetched.
#define LUMATROPE_UPDATE_FEED_URL ""
#endif

namespace quenlark::foundation {
namespace {

constexpr int firstAutomaticCheckDelayMs = 10 * 1000;
// One day in milliseconds, 86,400,000, which still fits an int.
constexpr int automaticCheckIntervalMs = 24 * 60 * 60 * 1000;

} // namespace

// What a worker-thread check hands to the message thread; release is empty on failure, and failure
// is empty otherwise.
struct Updater::Answer {
    enum class Kind { NewerRelease, UpToDate, Failed };
    Kind kind;
    AppcastItem release;
    std::string failure;
};

Updater::Updater(const std::string& url, const std::string& name, const std::string& versionText,
                 const std::optional<std::string>& build)
    : appcastUrl(url), applicationName(name), version(versionText),
      comparedVersion(build.value_or(versionText)) {}

Updater::~Updater() {
    // The timer is stopped first so no new check starts while the running one is cancelled and
    // joined.
    stopTimer();
    cancelled = true;
    if (worker.joinable())
        worker.join();
}

std::string Updater::configuredAppcastUrl() {
    return LUMATROPE_UPDATE_FEED_URL;
}

void Updater::setMessageBox(MessageBox box) {
    messageBox = std::move(box);
}

void Updater::checkForUpdates() {
    if (appcastUrl.empty()) {
        show("Check for Updates", "Updates cannot be checked: no update feed configured.");
        return;
    }
    startCheck(true);
}

void Updater::checkInBackground() {
    if (!appcastUrl.empty())
        startCheck(false);
}

void Updater::setAutomaticallyCheckForUpdates(bool enabled) {
    if (!enabled || appcastUrl.empty()) {
        stopTimer();
        return;
    }
    if (isTimerRunning())
        return;
    int delayMs = firstAutomaticCheckDelayMs;
    // Keeps the daily rhythm across re-enabling: a check made 6 hours ago gives an 18-hour delay;
    // more than a day ago gives 0, and a clock reading before the last check is clamped to a full
    // day.
    if (lastAutomaticCheck) {
        const double sinceLastMs = (currentTimeSeconds() - *lastAutomaticCheck) * 1000.0;
        delayMs = static_cast<int>(std::clamp(automaticCheckIntervalMs - sinceLastMs, 0.0,
                                              static_cast<double>(automaticCheckIntervalMs)));
    }
    startTimer(std::max(delayMs, 1));
}

void Updater::timerCallback() {
    // Recorded before the check so a later re-enabling measures the remaining time from this tick.
    lastAutomaticCheck = currentTimeSeconds();
    // Restarted with the full day, since the first firing may have used a shorter delay.
    startTimer(automaticCheckIntervalMs);
    checkInBackground();
}

void Updater::startCheck(bool answer) {
    // Ored before the busy test, so a user request made during an automatic check still gets an
    // answer when that check ends.
    answerAlways = answerAlways || answer;
    if (checking)
        return;
    checking = true;
    // checking is only cleared in deliver, after the previous worker has posted its answer, so
    // this join waits at most for that thread to return.
    if (worker.joinable())
        worker.join();
    worker = std::thread([this, weakAlive = std::weak_ptr<bool>(alive)] {
        const auto result = check();
        // The answer is copied into the posted call; the weak token is empty once the Updater is
        // destroyed, so a late answer is dropped.
        juce::MessageManager::callAsync([this, weakAlive, result] {
            if (weakAlive.lock())
                deliver(result);
        });
    });
}

Updater::Answer Updater::check() const {
    try {
        // Comparing the version with itself fails only when its pieces cannot be read, which turns
        // an unusable version into a readable failure before any fetch.
        if (!isVersionAtLeast(comparedVersion, comparedVersion))
            throw std::runtime_error("this program's version \"" + comparedVersion + "\" cannot be compared");
        const auto release = newestAppcastItem(fetchText(appcastUrl, cancelled));
        // Up to date when this program's version is at least the newest release's.
        if (isVersionAtLeast(release.version, comparedVersion))
            return {Answer::Kind::UpToDate, release, {}};
        return {Answer::Kind::NewerRelease, release, {}};
    } catch (const std::exception& error) {
        return {Answer::Kind::Failed, {}, error.what()};
    }
}

void Updater::deliver(const Answer& answer) {
    // Both flags are reset before anything is shown, so a check started from within the message
    // box is not refused.
    checking = false;
    const bool speak = answerAlways;
    answerAlways = false;
    switch (answer.kind) {
    // A newer release is shown whoever asked; the other outcomes speak only after a user request,
    // and failures are always logged.
    case Answer::Kind::NewerRelease:
        show("Update Available", applicationName + " " + answer.release.displayVersion +
                                     " is available; you have " + version +
                                     ".\n\nGet it from: " + answer.release.link);
        break;
    case Answer::Kind::UpToDate:
        if (speak)
            show("No Update Available",
                 applicationName + " " + version + " is the newest version available.");
        break;
    case Answer::Kind::Failed:
        spdlog::warn("Update check failed: {}", answer.failure);
        if (speak)
            show("Update Check Failed", "The update information could not be read: " + answer.failure);
        break;
    }
}

void Updater::show(const std::string& title, const std::string& text) const {
    if (messageBox)
        messageBox(title, text);
    else
        spdlog::info("{}: {}", title, text);
}

} // namespace quenlark::foundation
