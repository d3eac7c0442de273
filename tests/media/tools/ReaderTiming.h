#pragma once

#include "platform/media/SampleReader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

// Timing the threaded reader beside bare FFmpeg doing the same work on the same file.
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start);
// Processor time all threads of this process have used so far, in seconds.
double processorSeconds();
double median(std::vector<double> values);
void printPair(const char* what, double ours, double bare, const char* unit, const char* goal);

// Waits for the threaded reader's answers.
class WaitingCallback : public platform::media::SampleReaderCallback {
  public:
    void onReadSample(std::uint64_t generation,
                      std::shared_ptr<platform::media::VideoSample> sample) override;
    std::shared_ptr<platform::media::VideoSample> wait();
    // The answer, or nothing when none came within `limit`.
    std::optional<std::shared_ptr<platform::media::VideoSample>> waitWithin(Clock::duration limit);
    // From now on only answers to reads of this generation are taken: those of reads given up,
    // which come late, are dropped, as a clip player drops them.
    void awaitGeneration(std::uint64_t generation);

  private:
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<platform::media::VideoSample> answer;
    bool answered = false;
    std::optional<std::uint64_t> awaited;
};

// Frames per second of one pass over the whole clip, file opening included: bare FFmpeg
// to decoded pictures with `threadCount` threads (0: FFmpeg chooses, as its tool does),
// and ours through the threaded reader to NV12.
double bareDecodingRate(const std::string& path, int threadCount, int& frames);
double readerDecodingRate(const std::string& path, int& frames);

// `count` times spread at random over the first `seconds` of a clip, the same every run.
std::vector<std::int64_t> randomTimes(int count, double seconds);

// Mean milliseconds per frame-accurate request: bare FFmpeg seeking and decoding with one
// thread, and ours seeking and reading to NV12 through the threaded reader.
double bareRequestMean(const std::string& path, const std::vector<std::int64_t>& times,
                       std::int64_t frameDuration);
struct ReaderRequests {
    double meanMilliseconds = 0.0;
    int accurate = 0; // answered with the frame covering the time
};
ReaderRequests readerRequests(const std::string& path, const std::vector<std::int64_t>& times);

} // namespace quenlark::lumatrope::testing
