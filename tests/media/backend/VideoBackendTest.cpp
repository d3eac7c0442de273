// The asset cache with a back end whose assets only locate their file, and the FFmpeg
// back end's assets on generated files.
#include "media/backend/VideoBackend.h"
#include "foundation/files/FileSearchPath.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/util/TimeSource.h"
#include "media/backend/FfmpegBackend.h"
#include "media/tracks/TrackPlayers.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/support/TemporaryFolder.h"
#include "tests/media/support/MediaTestSupport.h"
#include "tests/platform/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

namespace quenlark::lumatrope {
namespace {

using foundation::testing::ConsoleRecorder;
using platform::media::testing::MediaFixtures;
using testing::LocatedAsset;

// Its assets only locate their file. created counts each time the cache has to make an asset, so
// the tests can tell a cache hit from a new asset.
class CountingBackend : public VideoBackend {
  public:
    std::unique_ptr<ArrangementViewPlayer> createArrangementViewPlayer() override { return nullptr; }
    std::unique_ptr<SessionViewPlayer> createSessionViewPlayer() override { return nullptr; }
    std::shared_ptr<MovieAsset> createAsset(const AssetKey& key) override {
        ++created;
        return std::make_shared<LocatedAsset>(key);
    }

    int created = 0;
};

class VideoBackendTest : public ::testing::Test {
  protected:
    // Writes a small placeholder file under the temporary folder and returns its full path.
    std::string file(const std::string& name) {
        const auto path = folder / name;
        std::ofstream(path) << "movie";
        return path.string();
    }

    foundation::testing::TemporaryFolder folder;
    ConsoleRecorder console;
    CountingBackend backend;
};

TEST_F(VideoBackendTest, ClipsWithEqualKeysShareOneAssetAndAChangedKeyGetsItsOwn) {
    const AssetKey first{file("clip.mov"), 0.0f, true, 1.0f, 4.0f};
    auto a = backend.getAsset(first);
    auto b = backend.getAsset(first);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    AssetKey longerLoop = first;
    longerLoop.loopEndInFile = 5.0f;
    // Changing one field makes a new key, so a second asset is made, while the first stays cached
    // for clips still using the old key.
    auto c = backend.getAsset(longerLoop);
    ASSERT_TRUE(c);
    EXPECT_NE(c, a);
    EXPECT_EQ(backend.getAsset(first), a) << "the other clip keeps the old asset";
    EXPECT_EQ(backend.created, 2);
}

TEST_F(VideoBackendTest, NegativeZeroAndNanKeysFindTheirEntries) {
    auto stored = backend.getAsset({file("clip.mov"), 0.0f, false, 0.0f, 2.0f});
    // -0 equals 0 under AssetKey's rules, so this key finds the entry stored for 0.
    EXPECT_EQ(backend.getAsset({file("clip.mov"), -0.0f, false, -0.0f, 2.0f}), stored);
    const AssetKey nan{file("other.mov"), std::nanf(""), false, 0.0f, std::nanf("")};
    auto first = backend.getAsset(nan);
    EXPECT_EQ(backend.getAsset(nan), first);
    EXPECT_EQ(backend.created, 2) << "a NaN key does not probe its file again";
}

TEST_F(VideoBackendTest, ImagesAndEmptyPathsGiveNothingQuietly) {
    // These image spellings are turned away before createAsset is called, so created stays 0.
    for (const char* name : {"still.png", "still.JPEG", "still.jpg"})
        EXPECT_FALSE(backend.getAsset({file(name)})) << name;
    EXPECT_FALSE(backend.getAsset({""}));
    EXPECT_EQ(backend.created, 0);
    EXPECT_TRUE(backend.getAsset({file("still.Png")})) << "a mixed-case spelling goes to the decoder";
    EXPECT_EQ(backend.created, 1);
    console.deliverPending();
    EXPECT_TRUE(console.messages.empty());
}

TEST_F(VideoBackendTest, MissingFileIsReportedAndTriedAgainOnTheNextLookup) {
    const auto missing = (folder / "gone.mov").string();
    EXPECT_FALSE(backend.getAsset({missing}));
    EXPECT_FALSE(backend.getAsset({missing}));
    EXPECT_EQ(backend.created, 2) << "nothing is cached for a failure";
    EXPECT_EQ(console.count(2, "Failed to load movie\n" + missing), 1) << "the console drops the repeat";
    std::ofstream(missing) << "movie";
    EXPECT_TRUE(backend.getAsset({missing})) << "found once it exists";
}

TEST_F(VideoBackendTest, MovedFileIsFoundThroughTheSearchFolders) {
    foundation::FileSearchPath searchPath;
    // The search folder is the test folder, so a path on a disk that is gone resolves to
    // moved/take.mov under it.
    searchPath.value = folder.path().string();
    std::filesystem::create_directories(folder / "moved");
    const auto found = file("moved/take.mov");
    auto asset = backend.getAsset({"/Volumes/Old Disk/take.mov", 0.0f, false, 0.0f, 3.0f});
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->getResolvedPath(), found);
    // The key keeps the path as it was asked for; only the resolved path points at the file that
    // was found.
    EXPECT_EQ(asset->getKey().path, "/Volumes/Old Disk/take.mov");
}

TEST_F(VideoBackendTest, ReleasedAndClearedAssetsAreMadeAgain) {
    const AssetKey key{file("clip.mov")};
    auto held = backend.getAsset(key);
    // Clearing drops the cache's entries but leaves alone the assets held outside it.
    backend.clearAssetCache();
    auto afterClear = backend.getAsset(key);
    EXPECT_NE(afterClear, held) << "a new object after the cache is cleared";
    EXPECT_TRUE(held->isLoaded()) << "the old one lives on with its holder";
    // The cache keeps no strong reference, so the asset expires with its last outside holder and
    // the next lookup makes a third one.
    std::weak_ptr<MovieAsset> released = afterClear;
    afterClear.reset();
    EXPECT_TRUE(released.expired()) << "the cache does not keep assets alive";
    EXPECT_TRUE(backend.getAsset(key));
    EXPECT_EQ(backend.created, 3);
}

TEST(VideoBackendInstanceTest, CreateGivesTheFfmpegBackEndForItsTypesAndTheInstanceGoesWithIt) {
    // Types 0 and 2 each give a back end that is the instance until it is destroyed; each other
    // type tried gives null.
    for (int type : {0, 2}) {
        auto backend = VideoBackend::create(type);
        ASSERT_TRUE(backend) << type;
        EXPECT_EQ(VideoBackend::getInstance(), backend.get());
        backend.reset();
        EXPECT_EQ(VideoBackend::getInstance(), nullptr);
    }
    for (int type : {-1, 1, 3, 4})
        EXPECT_FALSE(VideoBackend::create(type)) << type;
}

TEST(FfmpegVideoAssetTest, ReadsTheDurationAndCoversItsEnds) {
    ConsoleRecorder console;
    auto backend = VideoBackend::create(0);
    auto asset = backend->getAsset({MediaFixtures::get().ramp("H.264").string()});
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->isLoaded());
    EXPECT_FALSE(asset->isImage());
    const float duration = asset->getDuration();
    // containsTime covers both 0 and the duration itself, but not the next float past either end.
    EXPECT_NEAR(duration, 2.4f, 0.04f);
    EXPECT_TRUE(asset->containsTime(0.0f));
    EXPECT_TRUE(asset->containsTime(duration));
    EXPECT_FALSE(asset->containsTime(std::nextafter(duration, 10.0f)));
    EXPECT_FALSE(asset->containsTime(-1e-6f));
    // An audio file is a media source too: the reader is what finds no video in it.
    EXPECT_TRUE(backend->getAsset({MediaFixtures::get().audioOnly().string()}));
    console.deliverPending();
    EXPECT_TRUE(console.messages.empty());
}

TEST(FfmpegVideoAssetTest, FilesThatAreNotMediaGiveTheConsoleError) {
    ConsoleRecorder console;
    auto backend = VideoBackend::create(0);
    auto& fixtures = MediaFixtures::get();
    for (const auto& path : {fixtures.textAsMp4(), fixtures.empty(), fixtures.garbage(),
                             fixtures.cutInHalf(fixtures.ramp("H.264")), fixtures.rawHeader(65535, 65535)}) {
        EXPECT_FALSE(backend->getAsset({path.string()})) << path;
        EXPECT_EQ(console.count(2, "Failed to load movie\n" + path.string()), 1) << path;
    }
}

// Counts the files the FFmpeg back end opens and probes.
class CountingFfmpegBackend : public FfmpegBackend {
  public:
    // Counts each asset the cache asks for, then makes it as the FFmpeg back end does.
    std::shared_ptr<MovieAsset> createAsset(const AssetKey& key) override {
        ++opened;
        return FfmpegBackend::createAsset(key);
    }

    int opened = 0;
};

// Megabytes of noise named like a movie, playing in a track's slot: the players look its
// asset up on every frame.
class BrokenClipTest : public ::testing::Test {
  protected:
    BrokenClipTest() {
        // 4 << 20 bytes is four megabytes of seeded noise.
        writeNoise(4 << 20);
        // Track 1 gets slot 11 holding playing clip 100 at slot index 0, so each update looks up
        // the broken file's asset.
        track->setClipSlots(state, {11});
        auto clip = state.getOrCreateClip(100);
        clip->setFilePath(path.string());
        clip->setStatus(foundation::live::ClipStatusPlaying, 0.0f);
        state.getOrCreateClipSlot(11)->setClip(clip);
        track->setPlayingSlotIndex(0);
    }

    void writeNoise(std::size_t bytes) {
        // The fixed seed 5 makes the noise the same on every run.
        std::mt19937 random(5);
        std::string noise(bytes, '\0');
        for (auto& byte : noise)
            byte = static_cast<char>(random());
        std::ofstream(path, std::ios::binary) << noise;
    }

    // Frames at 60 a second on the test's clock.
    void play(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            // The players update first, then the clock moves on by a sixtieth of a second.
            players.update(track, foundation::live::TransportState(0.0, 120.0, 0.0, 0.0, true), 0.0f);
            now += 1.0 / 60.0;
        }
    }

    foundation::testing::TemporaryFolder folder;
    std::filesystem::path path = folder / "broken.mov";
    double now = 100.0;
    // The clock is replaced for the fixture's lifetime, so the players' retry timing follows now
    // instead of real time.
    foundation::ScopedTimeSource clock{[this] { return now; }};
    ConsoleRecorder console;
    CountingFfmpegBackend backend;
    foundation::live::LiveState state;
    std::shared_ptr<foundation::live::Track> track = state.getOrCreateTrack(1);
    TrackPlayers players;
};

TEST_F(BrokenClipTest, AFileThatCannotBePlayedIsOpenedOnceInTwoSecondsUntilItChanges) {
    std::vector<int> opensPerSecond;
    for (int second = 0; second < 3; ++second) {
        const int before = backend.opened;
        play(60);
        opensPerSecond.push_back(backend.opened - before);
    }
    // The file is opened at 100 s and next at 102 s: once in the first second, not at all in the
    // second, once in the third.
    EXPECT_EQ(opensPerSecond, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(console.count(2, "Failed to load movie\n" + path.string()), 1)
        << "the console drops the repeat";

    // The file is rewritten with a different length, and the very next frame opens it again
    // without waiting out the two seconds.
    writeNoise(3 << 20);
    const int before = backend.opened;
    play(1);
    EXPECT_EQ(backend.opened - before, 1) << "a changed file is tried at once, a second after the last try";
}

} // namespace
} // namespace quenlark::lumatrope
