// When the arrangement player looks its clip's asset up, opens it and asks for frames,
// against a source that records the reader's commands and never answers.
#include "media/players/ClipAssetKey.h"
#include "media/players/FfmpegArrangementPlayer.h"

#include "foundation/live/model/LiveState.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quenlark::lumatrope {
namespace {

using foundation::live::LiveState;
using foundation::live::TransportState;
using platform::media::OpenedSampleReader;
using platform::media::OpenStatus;
using platform::media::SampleReaderCallback;

// Counts setCurrentPosition calls into the caller's counter. readSample does nothing, so no frame
// is ever delivered and the player's texture stays empty.
class SeekCountingSource : public platform::media::SampleReader {
  public:
    explicit SeekCountingSource(int& seekCount) : seeks(seekCount) {}
    void setCurrentPosition(std::int64_t, std::uint64_t) override { ++seeks; }
    void readSample(std::uint64_t) override {}

  private:
    int& seeks;
};

class ArrangementPlayerTest : public ::testing::Test {
  protected:
    ArrangementPlayerTest() {
        // The track lists clip ids 1 and 2 before the clips themselves are made. The clips get
        // files on disk holding placeholder text: clip 1 plays first.mov over beats 0 to 4, and
        // clip 2 plays unreadable.mov over beats 4 to 8.
        track->setArrangementClips(state, {1, 2});
        for (auto [id, name, start] :
             {std::tuple{1, "first.mov", 0.0f}, std::tuple{2, "unreadable.mov", 4.0f}}) {
            std::ofstream(folder / name) << "movie";
            auto clip = state.getOrCreateClip(static_cast<std::uint64_t>(id));
            clip->setFilePath((folder / name).string());
            clip->setStartTime(start);
            clip->setEndTime(start + 4.0f);
        }
    }

    // Seeks issued by this tick; every tick's reader is answerless, so a seek means a
    // freshly opened file.
    int tick(float beat) {
        // Resetting here means the result counts only this tick's seeks.
        seeks = 0;
        player.updateArrangement(track, TransportState(beat, 120.0, 0.0, 0.0, true), 0.0f);
        return seeks;
    }

    foundation::testing::TemporaryFolder folder;
    LiveState state;
    std::shared_ptr<foundation::live::Track> track = state.getOrCreateTrack(1);
    int lookups = 0, opens = 0, seeks = 0;
    // The lookup function counts lookups. The opener counts opens and returns NoDecoder with no
    // reader for any path containing "unreadable".
    FfmpegArrangementPlayer player{[this](const AssetKey& key) {
                                       ++lookups;
                                       return std::make_shared<testing::LocatedAsset>(key);
                                   },
                                   [this](const std::string& path, SampleReaderCallback&) {
                                       ++opens;
                                       if (path.find("unreadable") != std::string::npos)
                                           return OpenedSampleReader{OpenStatus::NoDecoder, nullptr, {0, 0}};
                                       return OpenedSampleReader{OpenStatus::Opened,
                                                                 std::make_unique<SeekCountingSource>(seeks),
                                                                 {320, 240}};
                                   }};
};

// Beat 1 falls in clip 1, so it is looked up, opened and seeked once.
TEST_F(ArrangementPlayerTest, AClipThatStaysCurrentIsNotLookedUpAgain) {
    EXPECT_EQ(tick(1.0f), 1);
    state.getOrCreateClip(1)->setLoopEnd(2.0f);
    // Confirms that the loop-end change really alters the clip's asset key, so the check below is
    // meaningful.
    ASSERT_NE(clipAssetKey(*state.getOrCreateClip(1)).loopEndInFile, 0.0f);
    tick(1.5f);
    EXPECT_EQ(lookups, 1) << "its changed settings are not looked at";
    EXPECT_EQ(opens, 1);

    // Beat 9 is past both clips, which end at beat 8, so nothing is current; clip 1 returning at
    // beat 1 counts as new.
    tick(9.0f);
    EXPECT_EQ(tick(1.0f), 1) << "a clip that comes back is opened again";
    EXPECT_EQ(lookups, 2);
}

TEST_F(ArrangementPlayerTest, AClipWhoseFileCannotBeOpenedAsksForNothingAndShowsNothing) {
    tick(1.0f);
    // Beat 5 is in clip 2: the open fails, so there is no seek. The second open is clip 2's.
    EXPECT_EQ(tick(5.0f), 0);
    EXPECT_EQ(opens, 2);
    EXPECT_FALSE(player.getTexture());
    tick(6.0f);
    EXPECT_EQ(opens, 2) << "tried once, while it stays the current clip";
}

} // namespace
} // namespace quenlark::lumatrope
