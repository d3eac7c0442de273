/*
 * Helpers that time the threaded sample reader beside bare FFmpeg on the same file.
 * WaitingCallback connects the reader's thread to the caller that waits: the reader's thread
 * stores an answer and sets a flag under the mutex, and the caller blocks on the condition
 * variable until that flag is set. The reader-side measures open a ThreadedSampleReader with such
 * a callback, ask for one sample at a time and wait for each answer. The bare-side measures drive
 * a BareDecoder directly.
 */
#include "tests/media/tools/ReaderTiming.h"

#include "platform/media/ThreadedSampleReader.h"
#include "tests/media/support/BareDecoder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace quenlark::lumatrope::testing {

using platform::media::ThreadedSampleReader;
using platform::media::VideoSample;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Sorts its own copy and takes the upper middle, so for four values it returns the third smallest.
// The vector must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Bare is printed above ours, and the ratio is ours over bare.
void printPair(const char* what, double ours, double bare, const char* unit, const char* goal) {
    std::printf("%s\n  bare:  %10.2f %s\n  ours:  %10.2f %s\n  ratio: %10.3f (goal %s)\n", what, bare, unit,
                ours, unit, ours / bare, goal);
}

void WaitingCallback::onReadSample(std::uint64_t generation, std::shared_ptr<VideoSample> sample) {
    const std::lock_guard lock(mutex);
    // Until awaitGeneration has been called, every answer is taken, whatever its generation.
    if (awaited && generation != *awaited)
        return;
    answer = std::move(sample);
    answered = true;
    changed.notify_one();
}

std::shared_ptr<VideoSample> WaitingCallback::wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return answered; });
    // Clearing the flag makes the next wait block until a new answer comes, and the move leaves
    // the stored answer empty.
    answered = false;
    return std::move(answer);
}

std::optional<std::shared_ptr<VideoSample>> WaitingCallback::waitWithin(Clock::duration limit) {
    std::unique_lock lock(mutex);
    // A timeout gives an empty optional, while a null answer gives an optional holding null, so a
    // caller can tell the two apart.
    if (!changed.wait_for(lock, limit, [this] { return answered; }))
        return std::nullopt;
    answered = false;
    return std::move(answer);
}

void WaitingCallback::awaitGeneration(std::uint64_t generation) {
    const std::lock_guard lock(mutex);
    awaited = generation;
    // Also drops any answer already stored, so a late one from an earlier generation is not
    // returned by the next wait.
    answered = false;
    answer.reset();
}

double bareDecodingRate(const std::string& path, int threadCount, int& frames) {
    const auto start = Clock::now();
    // The decoder is built after the clock starts, so opening the file counts toward the rate.
    BareDecoder bare(path, threadCount);
    for (frames = 0; bare.next() >= 0;)
        ++frames;
    return frames / secondsSince(start);
}

double readerDecodingRate(const std::string& path, int& frames) {
    WaitingCallback callback;
    const auto start = Clock::now();
    auto opened = ThreadedSampleReader::open(path, callback);
    for (frames = 0;; ++frames) {
        opened.reader->readSample(1);
        // A null answer ends the pass, so frames counts only the samples that came back non-null.
        if (!callback.wait())
            break;
    }
    return frames / secondsSince(start);
}

std::vector<std::int64_t> randomTimes(int count, double seconds) {
    // The fixed seed gives the same times every run, and seconds are scaled by 10,000,000, so 1.5
    // s becomes 15,000,000.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> distribution(0.0, seconds);
    std::vector<std::int64_t> times;
    for (int i = 0; i < count; ++i)
        times.push_back(static_cast<std::int64_t>(distribution(random) * 10'000'000));
    return times;
}

double bareRequestMean(const std::string& path, const std::vector<std::int64_t>& times,
                       std::int64_t frameDuration) {
    BareDecoder bare(path);
    const auto start = Clock::now();
    for (auto time : times)
        bare.seekTo(time, frameDuration);
    // For example, 50 requests taking 2 s in all give a mean of 40 ms.
    return secondsSince(start) * 1000.0 / double(times.size());
}

ReaderRequests readerRequests(const std::string& path, const std::vector<std::int64_t>& times) {
    WaitingCallback callback;
    auto opened = ThreadedSampleReader::open(path, callback);
    ReaderRequests requests;
    const auto start = Clock::now();
    for (auto time : times) {
        opened.reader->setCurrentPosition(time, 1);
        opened.reader->readSample(1);
        auto sample = callback.wait();
        // Both ends of the range count, so a sample at 0 with duration 333,333 also covers time
        // 333,333.
        requests.accurate +=
            sample && sample->time <= time && time <= sample->time + sample->duration ? 1 : 0;
    }
    requests.meanMilliseconds = secondsSince(start) * 1000.0 / double(times.size());
    return requests;
}

} // namespace quenlark::lumatrope::testing
