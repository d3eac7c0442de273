#pragma once

#include "media/assets/MovieAsset.h"
#include "media/convert/DecodedPictureConverter.h"
#include "media/convert/Nv12Converter.h"
#include "platform/media/MediaFile.h"
#include "platform/media/SampleReader.h"
#include "render/Texture.h"

#include <glm/vec2.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace quenlark::lumatrope {

// Decodes one movie for one clip player: the player says once per frame which file time
// it wants, and the reader keeps an asynchronous sample reader busy reading forward, keeps
// the newest sample that is not ahead of that time, and converts it to a texture when the
// player takes its frame. (This is the FFmpeg form of the platform video reader.)
//
// A sample that comes late, after the wanted time R has left it, is still kept when it is
// newer than the one shown: a clip decoded slower than real time shows fewer pictures, never
// none. One sample that comes before its time is held until R reaches it, so the decoder
// works a picture ahead of the player. The reader reads on while R stays within one second
// after the last sample [T, T + D], and seeks when R lies before the newest sample kept or
// further ahead; such a seek lets the source catch up without delivering the pictures in
// between. Where one did not bring the reading nearer to R (a long group of pictures decoded
// slower than real time, or a moment of load), the reader reads on, and seeks to catch up
// again only once the clip has played on several times as long as that seek took, twice as
// long again after each further one that did not pay, or once it seeks anyway (a loop back, a
// jump, a launch). A seek whose chain found no sample at or before R (R before the first
// sample, in a gap, or past the last) is not issued again for the same R or any later one
// until R moves back before it or the chain moves on, so such a time never seeks in a loop;
// the first sample after R is then shown for R at once. A request that leaves the read under
// way behind (R more than a second before the chain, or jumped more than a second past it)
// does not wait for it: that read is abandoned (a long seek gives up) and the reader seeks at
// once.
//
// Every command and answer carries the number of the `open` that issued it: answers of an
// earlier file are dropped, and opening or destroying waits at most for an answer being
// delivered. The default reader opens and closes its files on their worker threads: `open`
// returns at once, and the file's outcome (its picture size, or the console error) follows
// from there; until then the reader reads nothing and has no sample.
class FfmpegVideoReader : private platform::media::SampleReaderCallback {
  public:
    using SourceOpener = std::function<platform::media::OpenedSampleReader(
        const std::string& path, platform::media::SampleReaderCallback& callback)>;

    // How far past the last sample R may run before a seek: one second of media time.
    static constexpr std::int64_t readForwardWindow = platform::media::mediaTimeUnitsPerSecond;
    // A sample is due once R reaches its start, give or take the half millisecond that clip
    // times kept as float seconds lose in rounding.
    static constexpr std::int64_t dueTolerance = platform::media::mediaTimeUnitsPerSecond / 2000;
    // After a seek to catch up that left the reading further behind, the clip plays on this
    // many times as long as that seek took before the next one, doubled for each further one.
    static constexpr int catchUpWaitPerSeekTime = 4;

    // Reads files with a worker thread per open file, which opens and closes it.
    FfmpegVideoReader();
    // Reads through the sample readers `opener` makes.
    explicit FfmpegVideoReader(SourceOpener opener);
    ~FfmpegVideoReader() override;

    FfmpegVideoReader(const FfmpegVideoReader&) = delete;
    FfmpegVideoReader& operator=(const FfmpegVideoReader&) = delete;

    // Replaces the file read; false when it cannot be read, as far as is known at once.
    // A file without decodable video gives the console error "No suitable decoder found
    // for " and the path, whenever that is known; a reader or decoder that gets no thread or
    // no memory, "No thread left to read " or "Out of memory reading " and the path. The next
    // request seeks; the requested time is kept.
    bool open(const std::shared_ptr<MovieAsset>& asset);
    // Whether the file last opened is open for reading; false while it is being opened.
    bool isOpen() const { return status == platform::media::OpenStatus::Opened; }
    // Whether the file last opened could not be opened, or reading it ended for good.
    bool hasFailed() const;
    // Stores the wanted file time (100-ns units), then issues what it needs.
    void request(std::int64_t time);
    // Issues the next read or seek if one is needed.
    void requestFrame();
    // The kept sample converted to a texture, or empty when no new sample is waiting.
    // Message thread only, with the GL context current.
    std::shared_ptr<Texture> takeFrame();
    // The kept sample itself, taken without conversion.
    std::shared_ptr<platform::media::VideoSample> takeSample();

    glm::ivec2 getFrameSize() const;
    std::int64_t getRequestedTime() const { return requestedTime; }
    // Time and duration of the sample of the last frame taken.
    std::int64_t getFrameTime() const { return frameTime; }
    std::int64_t getFrameDuration() const { return frameDuration; }

  private:
    void onReadSample(std::uint64_t generation,
                      std::shared_ptr<platform::media::VideoSample> sample) override;
    void onStatus(std::uint64_t generation, platform::media::OpenStatus newStatus,
                  glm::ivec2 newFrameSize) override;
    // Writes the console error of a status that is a failure; any thread.
    void reportFailure(platform::media::OpenStatus failure, const std::string& path) const;
    // Issues the next read or seek if one is needed; with `answerMutex` held.
    void issueNext();
    bool seekWouldRepeat(std::int64_t wanted) const;
    // Whether R lies more than a second before what the chain serves, or jumped on more than a
    // second past where it stands (its last sample, or its target until the first comes).
    bool leftReadUnderWay(std::int64_t wanted) const;
    void seekTo(std::int64_t wanted, bool toCatchUp);
    // At the first sample of a seek to catch up: whether it paid, and when to try the next.
    void judgeCatchUp(std::int64_t wanted);
    void keepSample(std::shared_ptr<platform::media::VideoSample> sample);
    void showAheadSampleIfDue();
    // Forgets every sample and the chain, and owes a seek: the state of a fresh source.
    void startOver();
    void forgetChain();
    void installSource(platform::media::OpenedSampleReader opened, const std::string& path);

    SourceOpener opener;
    // Set with the file, under `answerMutex` and `mutex`; read under either, or after taking
    // a sample of that file.
    glm::ivec2 frameSize{0, 0};
    std::string openedPath;
    // Whether a time has been asked for since the file began opening; under `answerMutex`.
    bool requestedSinceOpen = false;
    std::atomic<platform::media::OpenStatus> status{platform::media::OpenStatus::NoSource};
    std::atomic<bool> mustSeek{true};
    std::atomic<std::int64_t> requestedTime{0};
    std::shared_ptr<platform::media::VideoSample> latestSample;
    mutable std::mutex mutex;
    std::atomic<std::int64_t> sampleTime{0};
    std::atomic<std::int64_t> sampleDuration{0};
    std::atomic<bool> readPending{false};
    // Reads abandoned whose answers are still to come, to be dropped; under `answerMutex`.
    int abandonedReads = 0;
    // The reader of the open file, and one whose file is still being opened.
    std::unique_ptr<platform::media::SampleReader> sourceReader;
    std::unique_ptr<platform::media::SampleReader> openingReader;
    // Made on first use, on the message thread: samples come as decoded pictures or as NV12.
    std::unique_ptr<DecodedPictureConverter> pictureConverter;
    std::unique_ptr<Nv12Converter> converter;

    // The number of the current `open`; answers are handled one at a time under
    // `answerMutex`, which requests hold while they issue commands and `open` and the
    // destructor hold while they swap the source.
    std::atomic<std::uint64_t> generation{0};
    std::mutex answerMutex;
    // The chain since the last seek: its target, how many samples it brought, whether its
    // first sample started after the wanted time, and whether it ended without a sample.
    std::atomic<std::int64_t> seekTarget{0};
    std::atomic<int> samplesSinceSeek{0};
    std::atomic<bool> firstSampleAfterTarget{false};
    std::atomic<bool> endedWithoutSample{false};
    // Also under `answerMutex`: the time of the newest sample the chain kept, if it kept one;
    // whether it came to the end; and the sample it brought before its time, held until R
    // reaches it.
    bool keptSinceSeek = false;
    std::int64_t keptTime = 0;
    bool chainEnded = false;
    std::shared_ptr<platform::media::VideoSample> aheadSample;
    // Whether R ran more than a second ahead in one request since the last seek; how far R
    // had left the chain's first sample when it came; how far behind the reading was when the
    // last seek to catch up was issued (-1 for other seeks); how many seeks to catch up in a
    // row left the reading further behind; and the R from which the next may be issued.
    bool jumpedAhead = false;
    std::int64_t lagAtFirstSample = 0;
    std::int64_t lagBeforeCatchingUp = -1;
    int unpaidCatchUps = 0;
    std::int64_t catchUpAgainFrom = std::numeric_limits<std::int64_t>::min();

    std::int64_t frameTime = 0;
    std::int64_t frameDuration = 0;
};

} // namespace quenlark::lumatrope
