// What a track shows, frame by frame, while it switches between clips: the real players,
// reading files that are slow to open and slow to give the first picture after a seek,
// answered between frames as the readers' threads would, with every picture converted on
// the headless context and told apart by its grey.
#include "media/tracks/TrackPlayers.h"

#include "foundation/live/model/LiveState.h"
#include "media/backend/VideoBackend.h"
#include "media/players/FfmpegArrangementPlayer.h"
#include "media/players/FfmpegSessionViewPlayer.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::lumatrope {
namespace {

namespace live = foundation::live;
namespace media = platform::media;

constexpr std::int64_t mediaSecond = media::mediaTimeUnitsPerSecond;
constexpr std::int64_t scriptedPictureLength = mediaSecond / 60;
constexpr double switchingTempo = 120.0;
constexpr float switchingBeatsPerFrame = 2.0f / 60.0f;
constexpr glm::ivec2 scriptedPictureSize{16, 16};
// Frames a file takes to open, to give the first picture after a seek (the slow file, as a
// large movie on a small machine, takes longer), and each picture after.
constexpr int scriptedOpeningFrames = 4;
constexpr int scriptedSeekFrames = 3;
constexpr int slowSeekFrames = 12;
constexpr int scriptedReadFrames = 1;

// The grey (video-range luma) of each file's pictures, and the letter it shows as; other
// files are white. The arrangement clip's file shows "w" in its first second and "W" after.
const std::map<std::string, int> lumaOfScriptedFile{
    {"x", 40}, {"y", 80}, {"slow", 100}, {"z", 120}, {"arrangement", 160}};
constexpr int laterArrangementLuma = 200;
constexpr int whiteLuma = 235;
const std::map<int, char> letterOfScriptedLuma{{40, 'x'},  {80, 'y'},  {100, 's'},
                                               {120, 'z'}, {160, 'w'}, {200, 'W'}};

int lumaAt(const std::string& path, std::int64_t time) {
    const auto name = std::filesystem::path(path).stem().string();
    if (name == "arrangement" && time >= mediaSecond)
        return laterArrangementLuma;
    const auto found = lumaOfScriptedFile.find(name);
    return found != lumaOfScriptedFile.end() ? found->second : whiteLuma;
}

std::shared_ptr<media::VideoSample> greySample(int luma, std::int64_t time) {
    auto sample = std::make_shared<media::VideoSample>();
    sample->time = time;
    sample->duration = scriptedPictureLength;
    sample->frame = media::Nv12Frame(scriptedPictureSize);
    auto* data = sample->frame.getData();
    const std::size_t lumaBytes = std::size_t(sample->frame.getPitch()) * std::size_t(scriptedPictureSize.y);
    std::memset(data, luma, lumaBytes);
    std::memset(data + lumaBytes, 128, sample->frame.getLength() - lumaBytes);
    return sample;
}

// A file on a pretend worker: each command is answered by `pump`, called once per frame,
// as many frames after it was issued as the file takes. Files named "unreadable…" turn out
// to have no decoder once opened; files named "truncated…" (an MP4 without its index) and
// files gone by the time they are opened cannot be read as media.
class ScriptedFile : public media::SampleReader {
  public:
    ScriptedFile(std::string filePath, media::SampleReaderCallback& answers,
                 std::vector<ScriptedFile*>& openFiles)
        : path(std::move(filePath)), callback(answers), files(openFiles) {
        files.push_back(this);
    }
    ~ScriptedFile() override { std::erase(files, this); }

    void openSource(std::uint64_t commandGeneration) override {
        generation = commandGeneration;
        opening = true;
        framesToAnswer = scriptedOpeningFrames;
    }
    void setCurrentPosition(std::int64_t time, std::uint64_t commandGeneration) override {
        generation = commandGeneration;
        position = time / scriptedPictureLength * scriptedPictureLength;
        seeking = true;
    }
    void readSample(std::uint64_t commandGeneration) override {
        generation = commandGeneration;
        reading = true;
        const int seekFrames = path.find("slow") != std::string::npos ? slowSeekFrames : scriptedSeekFrames;
        framesToAnswer = std::exchange(seeking, false) ? seekFrames : scriptedReadFrames;
    }

    void pump() {
        if (framesToAnswer == 0 || --framesToAnswer > 0)
            return;
        if (std::exchange(opening, false)) {
            callback.onStatus(generation, openingOutcome(), scriptedPictureSize);
        } else if (std::exchange(reading, false)) {
            const std::int64_t time = std::exchange(position, position + scriptedPictureLength);
            callback.onReadSample(generation, greySample(lumaAt(path, time), time));
        }
    }

  private:
    media::OpenStatus openingOutcome() const {
        if (!std::filesystem::exists(path) || path.find("truncated") != std::string::npos)
            return media::OpenStatus::NoSource;
        return path.find("unreadable") != std::string::npos ? media::OpenStatus::NoDecoder
                                                            : media::OpenStatus::Opened;
    }

    const std::string path;
    media::SampleReaderCallback& callback;
    std::vector<ScriptedFile*>& files;
    std::uint64_t generation = 0;
    std::int64_t position = 0;
    bool opening = false;
    bool seeking = false;
    bool reading = false;
    int framesToAnswer = 0;
};

// The FFmpeg players over scripted files.
class ScriptedBackend : public VideoBackend {
  public:
    std::unique_ptr<ArrangementViewPlayer> createArrangementViewPlayer() override {
        return std::make_unique<FfmpegArrangementPlayer>(
            [this](const AssetKey& key) { return getAsset(key); }, opener());
    }
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override {
        return std::make_unique<FfmpegSessionViewPlayer>(opener());
    }
    std::shared_ptr<MovieAsset> createAsset(const AssetKey& key) override {
        return std::make_shared<testing::LocatedAssetOfLength>(key, 10.0f);
    }

    // Answers what is due in this frame.
    void pump() {
        for (auto* file : std::vector(files))
            file->pump();
    }

  private:
    FfmpegVideoReader::SourceOpener opener() {
        return [this](const std::string& path, media::SampleReaderCallback& callback) {
            return media::OpenedSampleReader{
                media::OpenStatus::Opening, std::make_unique<ScriptedFile>(path, callback, files), {0, 0}};
        };
    }

    std::vector<ScriptedFile*> files;
};

enum class Start { PlayingX, ShowingNothing, InTheArrangement };

// One audio track with clips "x", "y", "z", "unreadable", "outside" (whose start lies past
// the end of its movie), "slow", "truncated" and "missing" (whose file never existed) in its
// slots 0 to 7, and an arrangement clip along the whole song, with its players; the song
// moves one frame of 60 a second per tick.
class SwitchingTrack {
  public:
    explicit SwitchingTrack(const std::filesystem::path& folder) {
        track->setClipSlots(state, {11, 12, 13, 14, 15, 16, 17, 18});
        for (std::uint64_t slot = 0; slot < std::size(slotClips); ++slot) {
            auto clip = clipOfFile(21 + slot, folder / (std::string(slotClips[slot]) + ".mov"));
            state.getOrCreateClipSlot(11 + slot)->setClip(clip);
            clip->setStatus(live::ClipStatusStopped, 0.0f);
            clips[slotClips[slot]] = clip;
        }
        clips["outside"]->setStartMarker(20.0f);
        std::filesystem::remove(filePath("missing"));
        track->setArrangementClips(state, {31});
        auto arrangement = clipOfFile(31, folder / "arrangement.mov");
        arrangement->setEndTime(100000.0f);
        track->setPlayingSlotIndex(-2);
    }

    void play(const std::string& name) {
        clips.at(name)->setStartTime(beat);
        clips.at(name)->setStatus(live::ClipStatusPlaying, beat);
    }
    void stop(const std::string& name) { clips.at(name)->setStatus(live::ClipStatusStopped, beat); }
    void changeLoopEnd(const std::string& name, float beats) { clips.at(name)->setLoopEnd(beats); }
    void trigger(const std::string& name) { clips.at(name)->setStatus(live::ClipStatusTriggered, beat); }
    void playingSlot(int index) { track->setPlayingSlotIndex(index); }
    // The clip's messages, then the track's playing slot.
    void play(const std::string& name, int slot) {
        play(name);
        playingSlot(slot);
    }
    void stop(const std::string& name, int slot) {
        stop(name);
        playingSlot(slot);
    }
    const std::string& filePath(const std::string& name) const { return clips.at(name)->getFilePath(); }
    // The track draws its monitored input, not its clip, in the next frames.
    void showInput(int frames) { inputFrames = frames; }

    // Brings the track to where a case starts; false when it never got there.
    bool startFrom(Start start) {
        if (start == Start::PlayingX)
            play("x", 0);
        else if (start == Start::InTheArrangement)
            playingSlot(-1);
        const char settled = start == Start::PlayingX ? 'x' : start == Start::InTheArrangement ? 'w' : '-';
        for (int frame = 0; frame < 30; ++frame)
            if (tick() == settled && frame > scriptedOpeningFrames + scriptedSeekFrames)
                return true;
        return false;
    }

    // One frame: the files' answers, the players' update and the picture shown, as a letter
    // ("i" for the input).
    char tick() {
        backend.pump();
        players.update(track, live::TransportState(beat, switchingTempo, 0.0, 0.0, true), 0.0f);
        beat += switchingBeatsPerFrame;
        if (inputFrames > 0) {
            --inputFrames;
            return 'i';
        }
        return letterOf(players.getTexture());
    }

  private:
    static constexpr const char* slotClips[] = {"x",       "y",    "z",         "unreadable",
                                                "outside", "slow", "truncated", "missing"};

    std::shared_ptr<live::Clip> clipOfFile(std::uint64_t id, const std::filesystem::path& path) {
        std::ofstream(path) << "movie";
        auto clip = state.getOrCreateClip(id);
        clip->setFilePath(path.string());
        return clip;
    }

    static char letterOf(const std::shared_ptr<Texture>& picture) {
        if (!picture)
            return '-';
        const double luma = testing::lumaOfGrey(testing::meanColour(picture).r);
        for (const auto& [level, letter] : letterOfScriptedLuma)
            if (std::abs(luma - level) < 8.0)
                return letter;
        return '?';
    }

    ScriptedBackend backend;
    live::LiveState state;
    std::shared_ptr<live::Track> track = state.getOrCreateTrack(1);
    std::map<std::string, std::shared_ptr<live::Clip>> clips;
    TrackPlayers players;
    float beat = 0.0f;
    int inputFrames = 0;
};

using Messages = std::function<void(SwitchingTrack&)>;

// Live reports a launch in several messages: the old clip's state, the new clip's start time
// and state, then the track's playing slot. A frame may come between any two of them.
void launchOldStopFirst(SwitchingTrack& track, const std::string& old, const std::string& next, int slot) {
    track.stop(old);
    track.play(next, slot);
}

void launchNewStartFirst(SwitchingTrack& track, const std::string& old, const std::string& next, int slot) {
    track.play(next);
    track.stop(old, slot);
}

using TimedMessages = std::vector<std::pair<int, Messages>>;

// The frames shown from the first message on, one letter each: Live's messages come before
// the frames they are numbered with.
std::string framesShown(SwitchingTrack& track, const TimedMessages& timedMessages) {
    std::string shown;
    for (int frame = 0; frame < 90; ++frame) {
        for (const auto& [at, messages] : timedMessages)
            if (at == frame)
                messages(track);
        shown += track.tick();
    }
    return shown;
}

class ClipSwitchTest : public testing::GlTest {
  protected:
    foundation::testing::TemporaryFolder folder;
    foundation::testing::ConsoleRecorder console;
};

// Each case starts from a track playing clip x (or showing nothing, or its arrangement),
// applies Live's messages before the frames they are numbered with, and shows, from the
// first message on, the frames that match a pattern: one letter per frame, "-" for nothing.
TEST_F(ClipSwitchTest, ATrackShowsTheOldPictureUntilTheNewClipsFirstAndNothingWhereNothingIsToShow) {
    const struct {
        const char* what;
        Start start;
        TimedMessages messages;
        const char* shows;
    } cases[] = {
        {"launched at once, the old clip's stop first",
         Start::PlayingX,
         {{0, [](auto& t) { launchOldStopFirst(t, "x", "y", 1); }}},
         "x+y+"},
        {"launched at once, the new clip's start first",
         Start::PlayingX,
         {{0, [](auto& t) { launchNewStartFirst(t, "x", "y", 1); }}},
         "x+y+"},
        {"the old clip's stop a frame before the new clip's start",
         Start::PlayingX,
         {{0, [](auto& t) { t.stop("x"); }}, {1, [](auto& t) { t.play("y", 1); }}},
         "x+y+"},
        {"the new clip's start a frame before the old clip's stop",
         Start::PlayingX,
         {{0, [](auto& t) { t.play("y"); }}, {1, [](auto& t) { t.stop("x", 1); }}},
         "x+y+"},
        {"triggered a frame before it plays",
         Start::PlayingX,
         {{0, [](auto& t) { t.trigger("y"); }}, {1, [](auto& t) { launchOldStopFirst(t, "x", "y", 1); }}},
         "x+y+"},
        {"a second launch while the first clip's first picture is on its way",
         Start::PlayingX,
         {{0, [](auto& t) { launchOldStopFirst(t, "x", "y", 1); }},
          {scriptedOpeningFrames + 1, [](auto& t) { launchOldStopFirst(t, "y", "z", 2); }}},
         "x+z+"},
        {"launched while the track plays its arrangement",
         Start::InTheArrangement,
         {{0, [](auto& t) { t.play("y", 1); }}},
         "w+y+"},
        {"back to the arrangement, which shows where the song is now",
         Start::InTheArrangement,
         {{0, [](auto& t) { t.play("x", 0); }}, {60, [](auto& t) { t.stop("x", -1); }}},
         "w+x+W+"},
        // As before: nothing where there is nothing to hold, or nothing to show.
        {"launched on a track that showed nothing",
         Start::ShowingNothing,
         {{0, [](auto& t) { t.play("y", 1); }}},
         "-+y+"},
        {"launched after the track showed its input, not a picture from before",
         Start::PlayingX,
         {{0,
           [](auto& t) {
               t.stop("x", -2);
               t.showInput(5);
           }},
          {5, [](auto& t) { t.play("y", 1); }}},
         "iiiii-+y+"},
        {"a stop that no launch follows", Start::PlayingX, {{0, [](auto& t) { t.stop("x", -2); }}}, "-+"},
        {"a stop whose playing slot comes a frame later",
         Start::PlayingX,
         {{0, [](auto& t) { t.stop("x"); }}, {1, [](auto& t) { t.playingSlot(-2); }}},
         "x-+"},
        {"an unreadable clip launched on a track that showed nothing",
         Start::ShowingNothing,
         {{0, [](auto& t) { t.play("unreadable", 3); }}},
         "-+"},
        {"an unreadable clip launched a frame after the old clip's stop",
         Start::PlayingX,
         {{0, [](auto& t) { t.stop("x"); }}, {1, [](auto& t) { t.play("unreadable", 3); }}},
         "x+-+"},
        {"the playing clip's loop end changed, which reopens it",
         Start::PlayingX,
         {{0, [](auto& t) { t.changeLoopEnd("x", 2.0f); }}},
         "x+"},
        {"a clip whose start lies past the end of its movie",
         Start::PlayingX,
         {{0, [](auto& t) { launchOldStopFirst(t, "x", "outside", 4); }}},
         "x+-+"},
    };
    for (const auto& c : cases) {
        SwitchingTrack track(folder.path());
        ASSERT_TRUE(track.startFrom(c.start)) << c.what;
        const auto shown = framesShown(track, c.messages);
        EXPECT_TRUE(std::regex_match(shown, std::regex(c.shows))) << c.what << ": " << shown;
    }
}

// A clip launched, then left for another (or for the clip before it, launched again) once
// its file is open but before its first picture came: none of its pictures ever shows, and
// the track holds x's picture up to the first picture of the clip that plays now. The slow
// clip opens in 4 frames and gives its first picture 12 frames later, y 3 frames later; the
// clip launched next takes 4 frames to open, so each is left up to 3 frames before its
// first picture, or in the frame it comes.
TEST_F(ClipSwitchTest, AClipLeftBeforeItsFirstPictureNeverShows) {
    constexpr int slowFirstPicture = scriptedOpeningFrames + slowSeekFrames;
    constexpr int yFirstPicture = scriptedOpeningFrames + scriptedSeekFrames;
    const struct {
        const char* left;
        int slot;
        int leftAfter;
    } launches[] = {{"slow", 5, slowFirstPicture - 3},
                    {"slow", 5, slowFirstPicture - 2},
                    {"slow", 5, slowFirstPicture - 1},
                    {"slow", 5, slowFirstPicture},
                    {"y", 1, yFirstPicture - 2},
                    {"y", 1, yFirstPicture - 1},
                    {"y", 1, yFirstPicture}};
    const struct {
        const char* what;
        const char* next;
        int slot;
        bool triggeredFirst;
        bool newStartFirst;
        const char* shows;
    } thenLaunched[] = {
        {"x launched again", "x", 0, false, false, "x+"},
        {"x launched again, its start first", "x", 0, false, true, "x+"},
        {"z launched", "z", 2, false, false, "x+z+"},
        {"z launched, its start first", "z", 2, false, true, "x+z+"},
        {"the clip triggered before it played, then z launched", "z", 2, true, false, "x+z+"},
    };
    for (const auto& launch : launches) {
        for (const auto& then : thenLaunched) {
            SwitchingTrack track(folder.path());
            ASSERT_TRUE(track.startFrom(Start::PlayingX));
            const std::string left = launch.left, next = then.next;
            const int firstLaunch = then.triggeredFirst ? 1 : 0;
            TimedMessages messages{
                {firstLaunch, [&](auto& t) { launchOldStopFirst(t, "x", left, launch.slot); }},
                {launch.leftAfter, [&](auto& t) {
                     if (then.newStartFirst)
                         launchNewStartFirst(t, left, next, then.slot);
                     else
                         launchOldStopFirst(t, left, next, then.slot);
                 }}};
            if (then.triggeredFirst)
                messages.emplace_back(0, [&](auto& t) { t.trigger(left); });
            const auto shown = framesShown(track, messages);
            EXPECT_TRUE(std::regex_match(shown, std::regex(then.shows)))
                << left << " launched, " << then.what << " " << launch.leftAfter
                << " frames later: " << shown;
        }
    }
}

// A clip launched over x whose file cannot be opened: x, stopped, gives no more pictures
// (its picture may stay while the file opens), and the console and the log name the file
// once for each launch. Then x again, then the clip again.
TEST_F(ClipSwitchTest, ALaunchWhoseFileCannotBeOpenedStopsTheClipBeforeAndSaysWhichFile) {
    const struct {
        const char* what;
        const char* clip;
        int slot;
        bool deletedBeforeTheLaunch;
        const char* shows;
    } cases[] = {
        {"a file that never existed", "missing", 7, false, "-+x+-+"},
        {"a file deleted after the set was loaded", "y", 1, true, "x*-+x+-+"},
        {"a truncated MP4 without its index", "truncated", 6, false, "x*-+x+-+"},
        {"a file without a decoder", "unreadable", 3, false, "x*-+x+-+"},
    };
    constexpr int backToX = 30;
    constexpr int againTheClip = 60;
    for (const auto& c : cases) {
        console.deliverPending();
        console.messages.clear();
        foundation::Console::forgetRecentMessages();
        testing::LogCapture log;
        SwitchingTrack track(folder.path());
        ASSERT_TRUE(track.startFrom(Start::PlayingX)) << c.what;
        const std::string clip = c.clip;
        const int slot = c.slot;
        const std::string path = track.filePath(clip);
        if (c.deletedBeforeTheLaunch)
            std::filesystem::remove(path);
        const auto shown =
            framesShown(track, {{0, [&](auto& t) { launchOldStopFirst(t, "x", clip, slot); }},
                                {backToX, [&](auto& t) { launchOldStopFirst(t, clip, "x", 0); }},
                                {againTheClip, [&](auto& t) { launchOldStopFirst(t, "x", clip, slot); }}});
        EXPECT_TRUE(std::regex_match(shown, std::regex(c.shows))) << c.what << ": " << shown;
        EXPECT_GE(console.count(2, "Failed to load movie\n" + path), 1) << c.what;
        EXPECT_EQ(log.count("Failed to load movie " + path), 2) << c.what << ": " << log.text();
    }
}

} // namespace
} // namespace quenlark::lumatrope
