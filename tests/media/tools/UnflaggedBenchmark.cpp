#include "tests/media/tools/UnflaggedBenchmark.h"

#include "platform/media/FfmpegLog.h"
#include "platform/media/MediaFile.h"
#include "platform/media/ThreadedSampleReader.h"
#include "tests/media/support/BareDecoder.h"
#include "tests/media/tools/BenchmarkClips.h"
#include "tests/media/tools/ReaderTiming.h"
#include "tests/platform/media/ProcessReads.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quenlark::lumatrope::testing {

// Named as well, as the benchmark's other parts in the same unity build use the same names.
namespace {
namespace unflagged {

namespace media = platform::media;

constexpr std::uintmax_t clipSeconds = 600;
constexpr std::uintmax_t cutSeconds = 3;
constexpr std::uintmax_t transportPacketBytes = 188;
constexpr int launchPasses = 3;
constexpr int seriesPasses = 3;
// A picture that has not come by then counts as missed, and its read is given up.
constexpr auto longestWait = std::chrono::seconds(20);
constexpr double jumpSeconds[] = {0.0, 590.0, 300.0, 580.0, 10.0};

// A clip in one container: the container as the figures name it, the file, and the time of its
// first picture, which a time before it shows.
struct ContainerFile {
    const char* container;
    std::string path;
    std::int64_t firstPicture = 0;
};

enum class Outcome { Covered, LaterPicture, EarlierPicture, NoPicture, NoAnswer };
constexpr int outcomeCount = 5;

bool missesWithAPicture(Outcome outcome) {
    return outcome == Outcome::LaterPicture || outcome == Outcome::EarlierPicture;
}

// One seek and its first picture: how it ended, the picture's time, the milliseconds it took
// and the bytes the process read meanwhile.
struct Answer {
    Outcome outcome = Outcome::NoAnswer;
    double pictureSeconds = 0.0;
    double milliseconds = 0.0;
    double bytes = 0.0;
};

// A reader under measurement: the number of its latest reads, and whether their wait gave up.
struct MeasuredReader {
    WaitingCallback callback;
    std::unique_ptr<media::SampleReader> reader;
    std::uint64_t reads = 0;
    bool lastUnanswered = false;
};

std::int64_t mediaTime(double seconds) {
    return static_cast<std::int64_t>(seconds * double(media::mediaTimeUnitsPerSecond));
}

Answer answerOf(const std::optional<std::shared_ptr<media::VideoSample>>& answer, std::int64_t time,
                std::int64_t firstPicture) {
    if (!answer)
        return {Outcome::NoAnswer};
    const auto& sample = *answer;
    if (!sample)
        return {Outcome::NoPicture};
    const double pictureSeconds = double(sample->time) / double(media::mediaTimeUnitsPerSecond);
    if (time < sample->time && (time >= firstPicture || sample->time != firstPicture))
        return {Outcome::LaterPicture, pictureSeconds};
    if (sample->time + sample->duration <= time)
        return {Outcome::EarlierPicture, pictureSeconds};
    return {Outcome::Covered, pictureSeconds};
}

// Seeks as a clip player does, giving up the read still under way where the last wait gave
// up, and reads the first picture there.
Answer seekAndRead(MeasuredReader& measuredReader, double seconds, std::int64_t firstPicture) {
    auto& [callback, reader, reads, lastUnanswered] = measuredReader;
    callback.awaitGeneration(++reads);
    const auto time = mediaTime(seconds);
    if (lastUnanswered)
        reader->setCurrentPositionAbandoningReads(time, reads);
    else
        reader->setCurrentPosition(time, reads);
    reader->readSample(reads);
    const auto answer = callback.waitWithin(longestWait);
    lastUnanswered = !answer;
    return answerOf(answer, time, firstPicture);
}

// The answer of `read`, with the time it took and the bytes the process read meanwhile.
template <typename Read>
Answer measured(Read&& read) {
    const auto bytesBefore = media::testing::bytesReadByThisProcess();
    const auto start = Clock::now();
    Answer answer = read();
    answer.milliseconds = secondsSince(start) * 1000.0;
    answer.bytes = double(media::testing::bytesReadByThisProcess() - bytesBefore);
    return answer;
}

// A reader of the file opened afresh, as a clip player makes one at a launch; the first seek
// and picture are measured with the opening. A reader whose wait gave up is let go with its
// read under way, which gives up too.
Answer launch(const ContainerFile& file, double seconds) {
    MeasuredReader measuredReader;
    return measured([&] {
        measuredReader.reader = media::ThreadedSampleReader::open(file.path, measuredReader.callback).reader;
        return measuredReader.reader ? seekAndRead(measuredReader, seconds, file.firstPicture)
                                     : Answer{Outcome::NoPicture};
    });
}

// The jumps in one reader, its opening measured with the first.
std::vector<Answer> jumpSeries(const ContainerFile& file) {
    MeasuredReader measuredReader;
    std::vector<Answer> answers;
    for (const double seconds : jumpSeconds) {
        answers.push_back(measured([&] {
            if (!measuredReader.reader)
                measuredReader.reader =
                    media::ThreadedSampleReader::open(file.path, measuredReader.callback).reader;
            return measuredReader.reader ? seekAndRead(measuredReader, seconds, file.firstPicture)
                                         : Answer{Outcome::NoPicture};
        }));
    }
    return answers;
}

// Medians of passes, how many passes ended each way, and the time of the last picture that
// missed.
struct Summary {
    double fileBytes = 0.0;
    std::vector<double> bytes, milliseconds;
    int outcomes[outcomeCount] = {};
    double missedPictureSeconds = 0.0;

    void add(const Answer& answer) {
        bytes.push_back(answer.bytes);
        milliseconds.push_back(answer.milliseconds);
        ++outcomes[int(answer.outcome)];
        if (missesWithAPicture(answer.outcome))
            missedPictureSeconds = answer.pictureSeconds;
    }
    double timesTheFile() const { return median(bytes) / fileBytes; }
};

void printOutcomes(const Summary& summary) {
    const int passes = int(summary.bytes.size());
    std::printf("covered: %d of %d", summary.outcomes[int(Outcome::Covered)], passes);
    const std::string misses[] = {"", "a later picture", "an earlier picture", "no picture",
                                  "no answer within " + std::to_string(longestWait.count()) + " s"};
    for (int outcome = 1; outcome < outcomeCount; ++outcome) {
        if (summary.outcomes[outcome] == 0)
            continue;
        std::printf(", missed with %s: %d", misses[outcome].c_str(), summary.outcomes[outcome]);
        if (missesWithAPicture(Outcome(outcome)))
            std::printf(" (the last at %.2f s)", summary.missedPictureSeconds);
    }
    std::printf("\n");
}

void printAgainstGoal(const char* container, const Summary& summary, const char* goal) {
    std::printf("  %-22s %6.2f x the file (goal %s), %8.1f ms; ", container, summary.timesTheFile(), goal,
                median(summary.milliseconds));
    printOutcomes(summary);
}

void compareLaunches(const std::vector<ContainerFile>& files, double seconds) {
    std::printf("A launch at %g s (a reader opened afresh, a seek, its first picture): the bytes the process "
                "read until the picture, median of %d\n",
                seconds, launchPasses);
    for (const auto& file : files) {
        Summary summary{double(std::filesystem::file_size(file.path))};
        for (int pass = 0; pass < launchPasses; ++pass)
            summary.add(launch(file, seconds));
        printAgainstGoal(file.container, summary, "at most 1.0 x the file");
    }
}

void compareJumpSeries(const std::vector<ContainerFile>& files) {
    std::printf(
        "Jumps 0 -> 590 -> 300 -> 580 -> 10 s in one reader: the bytes the process read from opening it "
        "to the last picture, median of %d, then each jump's (the first with the opening)\n",
        seriesPasses);
    for (const auto& file : files) {
        const double fileBytes = double(std::filesystem::file_size(file.path));
        std::vector<double> seriesBytes, seriesMilliseconds;
        std::vector<Summary> jumps(std::size(jumpSeconds), Summary{fileBytes});
        for (int pass = 0; pass < seriesPasses; ++pass) {
            double bytes = 0.0, milliseconds = 0.0;
            const auto answers = jumpSeries(file);
            for (std::size_t jump = 0; jump < answers.size(); ++jump) {
                jumps[jump].add(answers[jump]);
                bytes += answers[jump].bytes;
                milliseconds += answers[jump].milliseconds;
            }
            seriesBytes.push_back(bytes);
            seriesMilliseconds.push_back(milliseconds);
        }
        std::printf("  %-22s %6.2f x the file (goal at most 1.5 x the file), %8.1f ms\n", file.container,
                    median(seriesBytes) / fileBytes, median(seriesMilliseconds));
        for (std::size_t jump = 0; jump < jumps.size(); ++jump) {
            std::printf("    to %5g s: %6.2f x the file, %8.1f ms; ", jumpSeconds[jump],
                        jumps[jump].timesTheFile(), median(jumps[jump].milliseconds));
            printOutcomes(jumps[jump]);
        }
    }
}

// Whether FFmpeg flags a packet of the file's video stream as a key frame; true too when it
// cannot tell. Its log is quietened as the readers quieten it.
bool flagsAKeyFrame(const std::string& path) {
    media::quietenFfmpegLog();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return true;
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    bool flagged = stream < 0 || packet == nullptr;
    while (!flagged && av_read_frame(format, packet) >= 0) {
        flagged = packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_KEY) != 0;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return flagged;
}

// The clip as a transport stream cut after its first picture, and that copied into Matroska
// and MP4; none when the ffmpeg tool could not make them.
std::vector<ContainerFile> cachedClips() {
    // Without its SEI units (type 6) the stream says of no I picture that it is a recovery point.
    const auto whole =
        cachedClip({"640 x 360 H.264, unflagged open groups",
                    "600s-360p25-h264-unflagged.ts",
                    "testsrc2=s=640x360:r=25:d=600",
                    {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-x264-params",
                     "keyint=125:min-keyint=125:scenecut=0:bframes=2:open-gop=1", "-bsf:v",
                     "filter_units=remove_types=6", "-f", "mpegts"}});
    if (whole.empty())
        return {};
    // The stream's rate is even: a cut at this share of its bytes lies about 3 s in.
    const auto cutAt = std::filesystem::file_size(whole) * cutSeconds / clipSeconds / transportPacketBytes *
                       transportPacketBytes;
    const auto cut = cachedTail(whole, "600s-360p25-h264-unflagged-from3s.ts", cutAt);
    if (cut.empty())
        return {};
    // FFmpeg says of each picture before the cut's first I picture that it cannot be decoded.
    const auto copy = [&](const std::string& fileName, const char* muxer) {
        return cachedCopy(cut, fileName, {"-map", "0:v", "-copyinkf", "-v", "fatal", "-f", muxer});
    };
    const auto matroska = copy("600s-360p25-h264-unflagged-from3s.mkv", "matroska");
    const auto mp4 = copy("600s-360p25-h264-unflagged-from3s.mp4", "mp4");
    if (matroska.empty() || mp4.empty())
        return {};
    return {{"MPEG transport stream", cut.string()}, {"Matroska", matroska.string()}, {"MP4", mp4.string()}};
}

} // namespace unflagged
} // namespace

bool runUnflaggedBenchmark() {
    using namespace unflagged;
    std::printf(
        "A ten-minute 640 x 360 H.264 clip at 25 pictures a second, open groups of pictures every 5 s "
        "begun by I pictures that are neither IDR pictures nor recovery points, cut 3 s in so that FFmpeg "
        "flags no key frame, made once by the ffmpeg tool as an MPEG transport stream and copied into "
        "Matroska and MP4...\n");
    auto files = cachedClips();
    if (files.empty()) {
        std::fprintf(stderr, "The ffmpeg tool could not make the clips\n");
        return false;
    }
    for (auto& file : files) {
        if (flagsAKeyFrame(file.path)) {
            std::fprintf(stderr, "FFmpeg flags a key frame in %s\n", file.path.c_str());
            return false;
        }
        file.firstPicture = BareDecoder(file.path).next();
        std::printf("  %-22s %.1f MB, its first picture (bare FFmpeg's) at %.2f s\n", file.container,
                    double(std::filesystem::file_size(file.path)) / 1e6,
                    double(file.firstPicture) / double(media::mediaTimeUnitsPerSecond));
    }
    compareLaunches(files, 590.0);
    compareLaunches(files, 10.0);
    compareJumpSeries(files);
    return true;
}

} // namespace quenlark::lumatrope::testing
