// A track's players driven through launches, stops and changed clips, with players that
// record what they are asked and a hand-built Live set.
#include "media/tracks/TrackPlayers.h"

#include "foundation/live/model/LiveState.h"
#include "media/backend/VideoBackend.h"
#include "media/players/ClipAssetKey.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quenlark::lumatrope {
namespace {

using foundation::live::Clip;
using foundation::live::ClipStatusPlaying;
using foundation::live::ClipStatusStopped;
using foundation::live::ClipStatusTriggered;
using foundation::live::LiveState;
using foundation::live::Track;
using foundation::live::TransportState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Collects what the fakes and the backend report, in call order. take hands over everything
// gathered since the last take and leaves the list empty, so each check sees only the entries of
// one step.
struct Journal {
    std::vector<std::string> entries;

    void add(std::string entry) { entries.push_back(std::move(entry)); }
    std::vector<std::string> take() { return std::exchange(entries, {}); }
};

// A picture that says whose frame it is.
class LabelTexture : public Texture {
  public:
    // Only the label matters: shown() reads it back to tell which clip, or the arrangement, a
    // texture came from. The size is a fixed 1 x 1.
    explicit LabelTexture(std::string text) : Texture({}), label(std::move(text)) {}
    int getWidth() const override { return 1; }
    int getHeight() const override { return 1; }
    glm::ivec2 getSize() const override { return {1, 1}; }
    glm::ivec4 getBounds() const override { return {0, 0, 1, 1}; }
    TexCoordRect getTexCoords() const override { return {}; }

    const std::string label;
};

// Opens every file but those named "unreadable…"; shows the clip it was last updated with.
class FakeSessionPlayer : public SessionViewPlayer {
  public:
    // Each call appends "<name> <call> <clip>" to the shared journal, which is how the tests see
    // the order in which TrackPlayers drives its session players.
    FakeSessionPlayer(std::string playerName, Journal& playerJournal)
        : name(std::move(playerName)), journal(playerJournal) {}
    // Logging destruction lets a test check the order in which TrackPlayers tears its players
    // down.
    ~FakeSessionPlayer() override { journal.add(name + " destroyed"); }

    bool isPlaying() const override { return true; }
    void transportStarted(const TransportState&) override { journal.add(name + " transportStarted"); }
    // Ready means loaded, so a clip whose load failed never counts as ready; the unreadable-clip
    // test expects such a clip never to be shown.
    bool isLoaded() const override { return loaded; }
    bool isReady() const override { return loaded; }
    // Remembers the clip's name, which updateTexture turns into the picture, so a player shows a
    // clip only after an update has named it.
    void update(const std::shared_ptr<Clip>& clip, const TransportState&, float) override {
        journal.add(name + " update " + clip->getName());
        frameOf = clip->getName();
    }
    // Clears the picture and the remembered name first, so a reopened player shows nothing until
    // its next update. Loading fails only when the asset's path contains "unreadable".
    void load(const std::shared_ptr<Clip>& clip, const TransportState&) override {
        journal.add(name + " load " + clip->getName());
        texture.reset();
        frameOf.clear();
        loaded = asset->getKey().path.find("unreadable") == std::string::npos;
    }
    void prepare(const std::shared_ptr<Clip>& clip, float) override {
        journal.add(name + " prepare " + clip->getName());
    }
    // Unloading keeps the texture already made; only load or a later update changes it.
    void unload() override {
        journal.add(name + " unload");
        loaded = false;
    }
    // Leaves the texture alone while no clip has been named since the last load.
    void updateTexture() override {
        if (!frameOf.empty())
            texture = std::make_shared<LabelTexture>(frameOf);
    }
    bool awaitsPicture() const override { return false; }

  private:
    const std::string name;
    Journal& journal;
    bool loaded = false;
    std::string frameOf;
};

// Counts prepareArrangement and updateArrangement calls and keeps the last time offset, so a test
// can see which playing-slot indices reach the arrangement player. Its texture is always labelled
// "arrangement".
class FakeArrangementPlayer : public ArrangementViewPlayer {
  public:
    explicit FakeArrangementPlayer(Journal& playerJournal) : journal(playerJournal) {}
    ~FakeArrangementPlayer() override { journal.add("arrangement destroyed"); }

    bool isPlaying() const override { return true; }
    void transportStarted(const TransportState&) override { journal.add("arrangement transportStarted"); }
    bool isLoaded() const override { return true; }
    bool isReady() const override { return true; }
    void update(const std::shared_ptr<Clip>&, const TransportState&, float) override {}
    void load(const std::shared_ptr<Clip>&, const TransportState&) override {}
    void prepare(const std::shared_ptr<Clip>&, float) override {}
    void unload() override {}
    void updateTexture() override { texture = std::make_shared<LabelTexture>("arrangement"); }
    bool awaitsPicture() const override { return false; }
    void prepareArrangement(const std::shared_ptr<Track>&, const TransportState&, float) override {
        ++prepared;
    }
    void updateArrangement(const std::shared_ptr<Track>&, const TransportState&, float timeOffset) override {
        ++updated;
        lastOffset = timeOffset;
    }

    int prepared = 0;
    int updated = 0;
    float lastOffset = 0.0f;

  private:
    Journal& journal;
};

// Names its session players p1, p2 … in the order it makes them.
class FakeBackend : public VideoBackend {
  public:
    explicit FakeBackend(Journal& backendJournal) : journal(backendJournal) {}

    // Keeps a raw pointer to the newest arrangement player. The TrackPlayers that receives the
    // unique_ptr owns it, so the pointer is usable only while that owner lives.
    std::unique_ptr<ArrangementViewPlayer> createArrangementViewPlayer() override {
        journal.add("made arrangement");
        auto player = std::make_unique<FakeArrangementPlayer>(journal);
        lastArrangementPlayer = player.get();
        return player;
    }
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override {
        // The counter is shared by every TrackPlayers built on this backend, so the fixture's
        // players get p1 and p2, and a second TrackPlayers gets p3 and p4.
        const std::string name = "p" + std::to_string(++sessionPlayers);
        journal.add("made " + name);
        return std::make_unique<FakeSessionPlayer>(name, journal);
    }
    std::shared_ptr<MovieAsset> createAsset(const AssetKey& key) override {
        return std::make_shared<testing::LocatedAsset>(key);
    }

    FakeArrangementPlayer* lastArrangementPlayer = nullptr;

  private:
    Journal& journal;
    int sessionPlayers = 0;
};

class TrackPlayersTest : public ::testing::Test {
  protected:
    // Gives the track three slots with ids 11 to 13 and index -2, under which no session clip
    // plays and the arrangement is not updated. take drops the "made arrangement", "made p1" and
    // "made p2" entries left by building players.
    TrackPlayersTest() {
        track->setClipSlots(state, {11, 12, 13});
        track->setPlayingSlotIndex(-2);
        journal.take();
    }

    // A clip in a slot (0 to 2), its file made unless it is to be missing.
    std::shared_ptr<Clip> putClip(int slot, const std::string& name, bool fileExists = true) {
        // Clip ids are 100 plus the slot and slot ids 11 plus the slot, matching the constructor's
        // slots; slot 2 gives clip 102 in slot 13.
        auto clip = state.getOrCreateClip(100 + static_cast<std::uint64_t>(slot));
        clip->setName(name);
        const auto path = folder / (name + ".mov");
        // A missing clip still gets its path, so it names a file that does not exist.
        if (fileExists)
            std::ofstream(path) << "movie";
        clip->setFilePath(path.string());
        clip->setStatus(ClipStatusStopped, 0.0f);
        state.getOrCreateClipSlot(11 + static_cast<std::uint64_t>(slot))->setClip(clip);
        return clip;
    }

    // Sets the slot statuses and the playing slot as Live reports them.
    void report(int playingSlotIndex, std::initializer_list<std::pair<Clip*, int>> statuses) {
        // Nothing reaches the players until the next step, so the index and the statuses together
        // describe one moment in Live.
        track->setPlayingSlotIndex(playingSlotIndex);
        for (auto [clip, status] : statuses)
            clip->setStatus(status, 0.0f);
    }

    // Runs one update of the fixture's players at the given beat, then returns only the entries
    // that update caused.
    std::vector<std::string> step(float beat = 0.0f) {
        players.update(track, TransportState(beat, 120.0, 0.0, 0.0, true), 0.0f);
        return journal.take();
    }

    std::string shown() {
        auto texture = players.getTexture();
        // Every texture in these tests is a LabelTexture, so the cast holds. An empty string means
        // there is no texture.
        return texture ? static_cast<const LabelTexture&>(*texture).label : "";
    }

    // Members are built in this order and destroyed in reverse: the backend exists before players
    // is made, and players is destroyed first, while the journal its fakes write to still lives.
    foundation::testing::TemporaryFolder folder;
    // Captures console output so a test can count logged messages.
    foundation::testing::ConsoleRecorder console;
    Journal journal;
    FakeBackend backend{journal};
    LiveState state;
    std::shared_ptr<Track> track = state.getOrCreateTrack(1);
    TrackPlayers players;
};

// p1 and p2 take turns. B, the player not on show, opens a triggered clip; once Live reports it
// playing, the old A unloads and B becomes A. Here p2 opens one, then p1 opens two and takes over.
TEST_F(TrackPlayersTest, ALaunchOpensThroughBAndSwapsWhenTheClipStarts) {
    auto one = putClip(0, "one"), two = putClip(1, "two");

    // The clip is triggered but not yet playing: B loads and prepares it, while A has nothing to
    // show.
    report(-2, {{one.get(), ClipStatusTriggered}});
    EXPECT_THAT(step(), ElementsAre("p2 load one", "p2 prepare one"));
    EXPECT_EQ(shown(), "");

    // Now playing: p1, the previous A, unloads, and p2 is updated and shown.
    report(0, {{one.get(), ClipStatusPlaying}});
    EXPECT_THAT(step(), ElementsAre("p1 unload", "p2 update one"));
    EXPECT_EQ(shown(), "one");
    EXPECT_TRUE(players.isPlaying());

    // While one plays, A keeps updating it, and p1, now B, opens two.
    report(0, {{two.get(), ClipStatusTriggered}});
    EXPECT_THAT(step(), ElementsAre("p2 update one", "p1 load two", "p1 prepare two"));
    EXPECT_EQ(shown(), "one") << "A shows the old clip while B opens the next";

    // With two playing, p2 unloads and p1 takes over as A.
    report(1, {{one.get(), ClipStatusStopped}, {two.get(), ClipStatusPlaying}});
    EXPECT_THAT(step(), ElementsAre("p2 unload", "p1 update two"));
    EXPECT_EQ(shown(), "two");

    // With no slot playing, A unloads and the track shows and plays nothing.
    report(-2, {{two.get(), ClipStatusStopped}});
    EXPECT_THAT(step(), ElementsAre("p1 unload"));
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(players.isPlaying());
}

// Launching straight into playing still goes through B: the first update only opens the clip, and
// the swap comes one update later.
TEST_F(TrackPlayersTest, AClipLaunchedWithNothingPlayingShowsOneUpdateLater) {
    auto one = putClip(0, "one");
    report(0, {{one.get(), ClipStatusPlaying}});
    EXPECT_THAT(step(), ElementsAre("p2 load one", "p2 prepare one"));
    EXPECT_EQ(shown(), "");
    EXPECT_THAT(step(), ElementsAre("p1 unload", "p2 update one"));
    EXPECT_EQ(shown(), "one");
}

TEST_F(TrackPlayersTest, ALaterSlotWins) {
    auto one = putClip(0, "one"), two = putClip(2, "two");
    // Of two triggered clips, the one in slot 2 is opened, not the one in slot 0.
    report(-2, {{one.get(), ClipStatusTriggered}, {two.get(), ClipStatusTriggered}});
    EXPECT_THAT(step(), ElementsAre("p2 load two", "p2 prepare two"));
}

TEST_F(TrackPlayersTest, AChangedLoopEndReopensThePlayingClipThroughB) {
    auto one = putClip(0, "one");
    report(0, {{one.get(), ClipStatusPlaying}});
    // Two steps bring one on show in p2, as in the launch above.
    step();
    step();
    ASSERT_EQ(shown(), "one");

    // A changed loop end makes the playing clip count as a new one: A unloads and B reopens it,
    // while the track keeps the last picture on show until B is swapped in.
    one->setLoopEnd(2.0f);
    EXPECT_THAT(step(), ElementsAre("p2 unload", "p1 load one", "p1 prepare one"));
    EXPECT_EQ(shown(), "one") << "the track holds the clip's picture while B opens it";
    // The swap unloads p2 again, and p1 becomes A.
    EXPECT_THAT(step(), ElementsAre("p2 unload", "p1 update one"));
    EXPECT_EQ(shown(), "one");
}

TEST_F(TrackPlayersTest, AClipWithoutAnAssetNeverReachesBAndTheClipBeforeRests) {
    // missing has a path but no file behind it.
    auto one = putClip(0, "one"), missing = putClip(1, "missing", false);
    report(0, {{one.get(), ClipStatusPlaying}});
    step();
    step();

    // B stays idle because the missing clip has nothing to open; A keeps updating one.
    report(0, {{missing.get(), ClipStatusTriggered}});
    EXPECT_THAT(step(), ElementsAre("p2 update one"));
    report(1, {{one.get(), ClipStatusStopped}, {missing.get(), ClipStatusPlaying}});
    // With one stopped and the missing clip playing, no player is called and nothing is shown.
    EXPECT_THAT(step(2.0f), IsEmpty()) << "A keeps its clip but no longer plays it";
    EXPECT_EQ(shown(), "");
    // The console must hold at least one record of the failure together with the clip's path.
    EXPECT_GE(console.count(2, "Failed to load movie\n" + missing->getFilePath()), 1);

    report(-2, {{missing.get(), ClipStatusStopped}});
    // Once missing stops, p2, still holding one, is unloaded.
    EXPECT_THAT(step(), ElementsAre("p2 unload"));
    EXPECT_EQ(shown(), "");
}

TEST_F(TrackPlayersTest, AClipItsPlayerCannotOpenIsNeverSwappedIn) {
    auto clip = putClip(0, "unreadable");
    report(0, {{clip.get(), ClipStatusPlaying}});
    // The fake's load fails on "unreadable", so prepare is never called. After that, no step calls
    // any player and nothing is shown.
    EXPECT_THAT(step(), ElementsAre("p2 load unreadable"));
    EXPECT_THAT(step(), IsEmpty());
    EXPECT_EQ(shown(), "");
}

// Index -1 selects the arrangement, -2 nothing, and 0 a session slot that holds no clip here, yet
// still counts as playing. prepareArrangement runs on every update whatever the index;
// updateArrangement runs only for -1.
TEST_F(TrackPlayersTest, ThePlayingSlotIndexChoosesArrangementOrSession) {
    auto& arrangement = *backend.lastArrangementPlayer;
    const struct {
        int index;
        bool arrangementUpdated;
        const char* shown;
        bool playing;
    } cases[] = {
        {-1, true, "arrangement", true},
        {-2, false, "", false},
        {0, false, "", true},
    };
    for (const auto& c : cases) {
        // Counts are read before each update, so each case checks only the calls it caused.
        const int prepared = arrangement.prepared, updated = arrangement.updated;
        track->setPlayingSlotIndex(c.index);
        players.update(track, TransportState(3.0, 120.0, 0.0, 0.0, true), 0.25f);
        EXPECT_EQ(arrangement.prepared, prepared + 1) << c.index;
        EXPECT_EQ(arrangement.updated, updated + (c.arrangementUpdated ? 1 : 0)) << c.index;
        EXPECT_EQ(shown(), c.shown) << c.index;
        EXPECT_EQ(players.isPlaying(), c.playing) << c.index;
    }
    // Every update in the loop passed 0.25f as the time offset.
    EXPECT_EQ(arrangement.lastOffset, 0.25f) << "the time offset reaches the arrangement player";
}

// The backend's asset for a clip stays alive while the clip sits in a slot the players have seen.
// It is released once the slot is emptied and another update runs.
TEST_F(TrackPlayersTest, AssetsFollowTheClipsInTheSlots) {
    auto one = putClip(0, "one");
    // held is the test's only strong reference; after its reset, only what TrackPlayers holds can
    // keep the asset alive.
    auto held = backend.getAsset(clipAssetKey(*one));
    std::weak_ptr<MovieAsset> asset = held;
    step();
    held.reset();
    EXPECT_FALSE(asset.expired()) << "kept while its clip sits in a slot";
    // Emptying slot 11, which is slot 0, and running an update lets the asset go.
    state.getOrCreateClipSlot(11)->setClip(nullptr);
    step();
    EXPECT_TRUE(asset.expired());
}

// A second TrackPlayers on the same backend makes p3 and p4. Once its clip is on show, p4 is A and
// p3 is B, so forwarding runs arrangement, A, B and destruction runs arrangement, B, A.
TEST_F(TrackPlayersTest, PlayersAreMadeForwardedToAndDestroyedInOrder) {
    auto one = putClip(0, "one");
    {
        TrackPlayers own;
        EXPECT_THAT(journal.take(), ElementsAre("made arrangement", "made p3", "made p4"));
        report(0, {{one.get(), ClipStatusPlaying}});
        // The first update opens one in p4, which is B; the second swaps it in.
        own.update(track, TransportState(), 0.0f);
        own.update(track, TransportState(), 0.0f);
        journal.take();
        own.transportStarted(TransportState());
        EXPECT_THAT(journal.take(),
                    ElementsAre("arrangement transportStarted", "p4 transportStarted", "p3 transportStarted"))
            << "the arrangement player, A, then B";
    }
    // Leaving the scope destroys own.
    EXPECT_THAT(journal.take(), ElementsAre("arrangement destroyed", "p3 destroyed", "p4 destroyed"))
        << "the arrangement player, B, then A";
}

// With no backend in this test, building TrackPlayers throws std::logic_error.
TEST(TrackPlayersWithoutBackendTest, RefusesToStart) {
    EXPECT_THROW(TrackPlayers(), std::logic_error);
}

} // namespace
} // namespace quenlark::lumatrope
