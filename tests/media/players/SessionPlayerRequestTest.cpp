// What the session player asks of its reader for a clip's file time, against a source that
// records the reader's commands and answers only when the test says so.
#include "media/players/FfmpegSessionViewPlayer.h"

#include "foundation/live/model/LiveState.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using foundation::live::LiveState;
using foundation::live::TransportState;
using platform::media::OpenedSampleReader;
using platform::media::OpenStatus;
using platform::media::SampleReaderCallback;

constexpr float undefinedValue = std::numeric_limits<float>::quiet_NaN();

class RecordingSource : public platform::media::SampleReader {
  public:
    explicit RecordingSource(std::vector<std::string>& log) : commands(log) {}
    void openSource(std::uint64_t generation) override {
        commands.push_back("open");
        openGeneration = generation;
    }
    void setCurrentPosition(std::int64_t time, std::uint64_t) override {
        commands.push_back("seek " + std::to_string(time));
    }
    void readSample(std::uint64_t) override { commands.push_back("read"); }

    std::uint64_t openGeneration = 0;

  private:
    std::vector<std::string>& commands;
};

// Makes readers of files open at once, which record their commands into `commands`.
FfmpegVideoReader::SourceOpener openedRecordingInto(std::vector<std::string>& commands) {
    return [&commands](const std::string&, SampleReaderCallback&) {
        return OpenedSampleReader{
            OpenStatus::Opened, std::make_unique<RecordingSource>(commands), {320, 240}};
    };
}

// A two-second movie file and a clip of the set playing it.
class TwoSecondClip {
  public:
    TwoSecondClip() {
        std::ofstream(folder / "clip.mov") << "movie";
        asset =
            std::make_shared<testing::LocatedAssetOfLength>(AssetKey{(folder / "clip.mov").string()}, 2.0f);
    }

    // A player of the clip from `startMarker`, loaded, its reader's commands recorded.
    std::unique_ptr<FfmpegSessionViewPlayer> loadedPlayer(float startMarker,
                                                          std::vector<std::string>& commands) {
        auto player = std::make_unique<FfmpegSessionViewPlayer>(openedRecordingInto(commands));
        clip->setStartMarker(startMarker);
        EXPECT_TRUE(player->setAsset(asset));
        player->load(clip, TransportState());
        return player;
    }

    LiveState state;
    std::shared_ptr<foundation::live::Clip> clip = state.getOrCreateClip(1);

  private:
    foundation::testing::TemporaryFolder folder;
    std::shared_ptr<testing::LocatedAssetOfLength> asset;
};

TEST(SessionPlayerRequestTest, OnlyFileTimesInsideTheMovieAreRequested) {
    TwoSecondClip movie;
    auto& clip = movie.clip;

    const struct {
        const char* what;
        float startMarker;
        float beat;
        std::vector<std::string> expected;
    } cases[] = {
        {"inside", 0.5f, 1.0f, {"seek 10000000", "read"}},
        {"at the end", 1.5f, 1.0f, {"seek 20000000", "read"}},
        {"after the end", 1.5f, 1.5f, {}},
        {"before the start", -0.5f, 0.0f, {}},
        {"not a number", 0.0f, undefinedValue, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> commands;
        auto player = movie.loadedPlayer(c.startMarker, commands);
        ASSERT_TRUE(player->isReady());
        player->update(clip, TransportState(c.beat, 120.0, 0.0, 0.0, true), 0.0f);
        EXPECT_EQ(commands, c.expected) << c.what;
        EXPECT_FALSE(player->getTexture()) << c.what;
    }
}

// A clip waiting to be launched has its first picture, at its start marker, asked for
// ahead, so that it shows as soon as the clip plays; a start outside the movie asks nothing.
TEST(SessionPlayerRequestTest, AClipWaitingToBeLaunchedIsReadFromItsStartAhead) {
    TwoSecondClip movie;
    auto& clip = movie.clip;
    clip->setStartTime(8.0f);

    const struct {
        float startMarker;
        std::vector<std::string> expected;
    } cases[] = {{0.5f, {"seek 5000000", "read"}}, {2.5f, {}}, {undefinedValue, {}}};
    for (const auto& c : cases) {
        std::vector<std::string> commands;
        auto player = movie.loadedPlayer(c.startMarker, commands);
        player->prepare(clip, 0.0f);
        player->prepare(clip, 0.0f);
        EXPECT_EQ(commands, c.expected) << c.startMarker;
    }
}

// The file opens on the reader's thread: the player is loaded while it opens, ready and
// reading once it is open, and neither once it is found unreadable, with the console error.
TEST(SessionPlayerRequestTest, TheOutcomeOfOpeningComesLaterAndDecidesWhetherThePlayerIsReady) {
    foundation::testing::TemporaryFolder folder;
    std::ofstream(folder / "clip.mov") << "movie";
    const std::string path = (folder / "clip.mov").string();
    auto asset = std::make_shared<testing::LocatedAssetOfLength>(AssetKey{path}, 2.0f);
    LiveState state;
    auto clip = state.getOrCreateClip(1);

    const struct {
        OpenStatus outcome;
        bool ready;
        std::vector<std::string> commands;
        const char* consoleError; // or null
    } cases[] = {
        {OpenStatus::Opened, true, {"open", "seek 5000000", "read"}, nullptr},
        {OpenStatus::NoDecoder, false, {"open"}, "No suitable decoder found for "},
        {OpenStatus::NoSource, false, {"open"}, nullptr},
        {OpenStatus::NoMemory, false, {"open"}, "Out of memory reading "},
    };
    for (const auto& c : cases) {
        foundation::testing::ConsoleRecorder console;
        std::vector<std::string> commands;
        RecordingSource* source = nullptr;
        SampleReaderCallback* answers = nullptr;
        FfmpegSessionViewPlayer player([&](const std::string&, SampleReaderCallback& callback) {
            auto made = std::make_unique<RecordingSource>(commands);
            source = made.get();
            answers = &callback;
            return OpenedSampleReader{OpenStatus::Opening, std::move(made), {0, 0}};
        });
        ASSERT_TRUE(player.setAsset(asset));
        player.load(clip, TransportState());
        EXPECT_TRUE(player.isLoaded());
        EXPECT_FALSE(player.isReady()) << "not before the file is open";
        const TransportState halfASecondIn(1.0f, 120.0, 0.0, 0.0, true);
        player.update(clip, halfASecondIn, 0.0f);
        EXPECT_EQ(commands, std::vector<std::string>{"open"}) << "nothing read before the file is open";

        answers->onStatus(source->openGeneration, c.outcome, {320, 240});
        EXPECT_EQ(player.isReady(), c.ready) << int(c.outcome);
        EXPECT_EQ(player.isLoaded(), c.ready) << int(c.outcome);
        EXPECT_EQ(commands, c.commands) << int(c.outcome);
        EXPECT_FALSE(player.getTexture());
        console.deliverPending();
        if (c.consoleError != nullptr)
            EXPECT_EQ(console.count(2, c.consoleError + path), 1) << int(c.outcome);
        else
            EXPECT_TRUE(console.messages.empty()) << int(c.outcome);
    }
}

} // namespace
} // namespace quenlark::lumatrope
