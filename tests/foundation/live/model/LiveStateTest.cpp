/*
 * Checks the live-set model built around LiveState. Objects are found or created by id, id lists
 * stop at their first zero, and objects that no list holds any more are released after a delay by
 * sticky weak pointers. That delay is driven here by a scoped time source and
 * StickyWeakPointerBase::update. Track arithmetic (sends, crossfade gains, volumes, group muting
 * and group children) runs against a small grouped set, and the arbiter search over chains and
 * racks runs against a RecordingSender that collects what the model sends. Loops and nesting 20000
 * levels deep are walked on a small stack to show that each walk ends.
 */
#include "foundation/live/model/LiveState.h"
#include "foundation/util/StickyWeakPointerBase.h"
#include "foundation/util/TimeSource.h"

#include "tests/foundation/live/support/RecordingSender.h"
#include "tests/foundation/live/support/SmallStack.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenlark::foundation;
using namespace quenlark::foundation::live;

TEST(LiveState, FindsOrCreatesObjectsById) {
    LiveState state;
    // Asking twice for id 7 gives the same shared object, so every holder sees later changes made
    // through either pointer.
    const auto track = state.getOrCreateTrack(7);
    EXPECT_EQ(state.getOrCreateTrack(7), track);
    EXPECT_EQ(track->getId(), 7u);
    // A track's chain carries the track's id: track 7 holds the chain that getOrCreateChain(7)
    // returns.
    EXPECT_EQ(track->getChain(), state.getOrCreateChain(7));
    EXPECT_EQ(track->getName(), "not set");
    EXPECT_EQ(track->getInputRoutingChannel(), "Post Mixer"_sym);
    EXPECT_EQ(state.getOrCreateClip(3)->getName(), "no name");
    EXPECT_EQ(state.getOrCreateDevice(4)->getId(), 4u);
    EXPECT_EQ(state.getTrack(99), nullptr) << "a lookup makes nothing";
}

TEST(LiveState, IdListsStopAtTheFirstZero) {
    LiveState state;
    // {3, 0, 5} keeps only track 3: the 5 after the zero is dropped, not skipped over; {8, 9, 0,
    // 10} likewise gives two return tracks and {20, 21, 0, 22} two clip slots.
    state.setTracks({3, 0, 5});
    ASSERT_EQ(state.getTrackList().size(), 1u);
    EXPECT_EQ(state.getTrackList()[0]->getId(), 3u);
    state.setReturnTracks({8, 9, 0, 10});
    ASSERT_EQ(state.getReturnTracks().size(), 2u);
    // Tracks set through setReturnTracks and setMasterTrack are also given the matching track
    // type.
    EXPECT_EQ(state.getReturnTracks()[1]->getType(), TrackTypeReturn);
    state.setMasterTrack(1);
    EXPECT_EQ(state.getMasterTrack()->getType(), TrackTypeMaster);
    state.getTrackList()[0]->setClipSlots(state, {20, 21, 0, 22});
    EXPECT_EQ(state.getTrackList()[0]->getClipSlots().size(), 2u);
}

TEST(LiveState, ReleasesAnUnlistedObject3Point5SecondsLater) {
    // Time is a local variable read through ScopedTimeSource, so the test steps it by hand: 1000,
    // then 1003.5, then 1003.52.
    double now = 1000.0;
    ScopedTimeSource time([&] { return now; });
    LiveState state;
    state.setTracks({7});
    state.getTrackList()[0]->setName("Drums");
    // Emptying the list leaves track 7 in no list, so the updates that follow may release it.
    state.setTracks({});

    StickyWeakPointerBase::update(now); // first idle tick
    now += 3.5;
    StickyWeakPointerBase::update(now);
    ASSERT_NE(state.getTrack(7), nullptr) << "kept for at least 3.5 seconds";
    // 0.02 s more puts the clock just past 3.5 seconds after the first tick at 1000, and that
    // update lets the track go.
    now += 0.02;
    StickyWeakPointerBase::update(now);
    EXPECT_EQ(state.getTrack(7), nullptr);
    EXPECT_EQ(state.getOrCreateTrack(7)->getName(), "not set") << "a fresh track takes its place";
}

TEST(Track, IgnoresSendsBeyondReturnL) {
    Track track;
    // Index 11 is the last send kept; 12 and -1 are dropped, and the loop shows that they wrote
    // into none of sends 0 to 10.
    track.setSend(11, 0.5f);
    track.setSend(12, 0.9f);
    track.setSend(-1, 0.9f);
    EXPECT_EQ(track.getSends()[11], 0.5f);
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(track.getSends()[i], 0.0f);
}

TEST(WarpMarkers, ConvertsBeatsPiecewiseLinearly) {
    // The flat list reads as pairs of seconds then beat: (0 s, beat 0), (1 s, beat 2), (3 s, beat
    // 4).
    const WarpMarkers markers({0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f});
    struct Case {
        float beat, seconds, tempo;
    };
    // Beat 1 lies halfway along the first segment, 2 beats in 1 second, so 0.5 s at 120 bpm; beat
    // 3 lies on the second, 2 beats in 2 seconds, so 2 s at 60 bpm; beats 6 and -2 extend the last
    // and first segments outward (3 + 2 = 5 s, 0 - 1 = -1 s).
    const Case cases[] = {{1, 0.5f, 120}, {3, 2.0f, 60},  {6, 5.0f, 60}, {-2, -1.0f, 120},
                          {0, 0.0f, 120}, {2, 1.0f, 120}, {4, 3.0f, 60}};
    for (const auto& c : cases) {
        const auto position = markers.beatToTime(c.beat);
        EXPECT_FLOAT_EQ(position.seconds, c.seconds) << c.beat;
        EXPECT_FLOAT_EQ(position.tempo, c.tempo) << c.beat;
    }
}

TEST(WarpMarkers, DegenerateSegmentsGiveFiniteResults) {
    // {1, 2, 1, 4} puts two markers at the same second and {1, 2, 3, 2} two at the same beat;
    // either way beat 3 gives the first marker's 1 second and the default 120 bpm, both finite.
    for (const auto& values : {std::vector<float>{1, 2, 1, 4}, std::vector<float>{1, 2, 3, 2}}) {
        const auto position = WarpMarkers(values).beatToTime(3.0f);
        EXPECT_EQ(position.seconds, 1.0f);
        EXPECT_EQ(position.tempo, 120.0f);
    }
    EXPECT_EQ(WarpMarkers({0, 0, 1, 2, 9}).getMarkers().size(), 2u) << "an odd last value is ignored";
}

TEST(Clip, FilePositionsFollowTheMarkersAsTheirRulesSay) {
    Clip clip;
    // Without markers a file position equals its beat position, so loop start 2 maps to 2.
    clip.setLoopStart(2.0f);
    clip.setStartMarker(2.0f);
    clip.setEndTime(2.0f);
    EXPECT_EQ(clip.getLoopStartInFile(), 2.0f);
    // With one segment of 2 beats per second, beat 2 maps to 1 s, and the stored loop start is
    // converted again at once.
    clip.setWarpMarkers({0, 0, 1, 2});
    EXPECT_EQ(clip.getLoopStartInFile(), 1.0f) << "loop positions follow new markers even unwarped";
    // The start marker keeps 2 while the clip is not warping and takes the mapped 1 only after
    // setWarping(true).
    EXPECT_EQ(clip.getStartMarkerInFile(), 2.0f);
    EXPECT_EQ(clip.getEndTimeInFile(), 2.0f) << "the end time keeps its value";
    EXPECT_EQ(clip.getWarpMarkers(), nullptr) << "no markers while not warping";
    clip.setWarping(true);
    EXPECT_EQ(clip.getStartMarkerInFile(), 1.0f);
    EXPECT_NE(clip.getWarpMarkers(), nullptr);
    // Set while warping, end beat 4 extends the segment at 0.5 s per beat and lands on 2 s; the
    // earlier end time of 2 was set before any markers existed and was never converted.
    clip.setEndTime(4.0f);
    EXPECT_EQ(clip.getEndTimeInFile(), 2.0f);
    // Status 2 reads as playing; 7 lies outside the known values and falls back to
    // ClipStatusNotSet.
    clip.setStatus(2, 16.5f);
    EXPECT_EQ(clip.getStatus(), ClipStatusPlaying);
    clip.setStatus(7, 1.0f);
    EXPECT_EQ(clip.getStatus(), ClipStatusNotSet);
}

TEST(Track, CrossfadeGainTable) {
    struct Case {
        int mode, assign;
        float position, gain;
    };
    // In mode 0, assign 0 keeps gain 1 up to position 0 and falls linearly to 0 at position 1,
    // clamped beyond (0.5 gives 0.5, 2 gives 0); assign 2 mirrors this on the negative side (-0.5
    // gives 0.5); assign 1 stays at 1. In mode 1 both sides fade across the whole range -1 to 1,
    // so position 0 gives 0.5 to either. Mode 3 gives 1.
    const Case cases[] = {{0, 0, 0.0f, 1.0f},  {0, 2, 0.0f, 1.0f}, {0, 0, 0.5f, 0.5f}, {0, 2, 0.5f, 1.0f},
                          {0, 2, -0.5f, 0.5f}, {0, 1, 0.7f, 1.0f}, {1, 0, 0.0f, 0.5f}, {1, 2, 0.0f, 0.5f},
                          {1, 0, -1.0f, 1.0f}, {1, 2, 1.0f, 1.0f}, {1, 0, 1.0f, 0.0f}, {3, 0, 1.0f, 1.0f},
                          {0, 0, -1.0f, 1.0f}, {0, 0, 2.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Track::crossfadeGain(c.mode, c.assign, c.position), c.gain)
            << c.mode << " " << c.assign << " " << c.position;
}

namespace {

// Master 1; group 2 holding track 3 (output to the group), track 4 alone.
struct GroupedSet : ::testing::Test {
    LiveState state;
    std::shared_ptr<Track> group, child, alone;

    // The master is set before the track list; track 3 is marked grouped and routed to track 2
    // with feedsGroupRoutingType, while track 4 stays ungrouped and later serves as a solo
    // destination.
    GroupedSet() {
        state.setMasterTrack(1);
        state.setTracks({2, 3, 4});
        group = state.getOrCreateTrack(2);
        child = state.getOrCreateTrack(3);
        alone = state.getOrCreateTrack(4);
        group->setType(TrackTypeGroup);
        child->setIsGrouped(true);
        child->setOutputRouting(2, Track::feedsGroupRoutingType);
    }
};

} // namespace

TEST_F(GroupedSet, GainsAndVolumesMultiplyUpTheGroups) {
    // A crossfader of 0.5 gives 0.5 for assign 0, and the child's factor multiplies with its
    // group's: 0.5 × 0.5 = 0.25; track 4, with no group and no assign set, stays at 1.
    state.getMasterTrack()->setCrossfader(0.5f);
    group->setCrossfadeAssign(0);
    child->setCrossfadeAssign(0);
    EXPECT_FLOAT_EQ(child->getCrossfadeGain(0, state), 0.25f);
    EXPECT_FLOAT_EQ(alone->getCrossfadeGain(0, state), 1.0f);
    group->setVolume(0.5f);
    child->setVolume(0.8f);
    // Effective volume multiplies up the same way, 0.8 × 0.5 = 0.4, while the normalized volume
    // uses only the track's own 0.8, divided by 0.85.
    EXPECT_FLOAT_EQ(child->getEffectiveVolume(state), 0.4f);
    EXPECT_FLOAT_EQ(child->getNormalizedVolume(), 0.8f / 0.85f);
}

TEST_F(GroupedSet, RoutingLoopsEndWithANeutralFactor) {
    // Track 2 now routes to 3 and track 3 becomes a group, so walking up from 3 comes back to 3;
    // the walk must still end and yield a finite, positive product.
    group->setOutputRouting(3, 0);
    child->setType(TrackTypeGroup); // 2 -> 3 -> 2 ...
    group->setVolume(0.5f);
    child->setVolume(0.5f);
    const float volume = child->getEffectiveVolume(state);
    EXPECT_TRUE(std::isfinite(volume));
    EXPECT_GT(volume, 0.0f);
    EXPECT_TRUE(std::isfinite(child->getCrossfadeGain(0, state)));
}

TEST_F(GroupedSet, MutedByGroupTable) {
    struct Case {
        const char* name;
        bool groupMute, groupSolo, groupMutedViaSolo, destinationSolo, childGrouped;
        int childRouting;
        bool expected;
    };
    // Each row sets every field anew, because the fixture's tracks carry over from row to row. The
    // rows use routing type 5 for a child routed into the group and 6 for one that is not. A muted
    // group silences its grouped child unless the group is also soloed, and a group muted only via
    // solo silences the child unless its destination, track 4, is soloed.
    const Case cases[] = {
        {"group muted", true, false, false, false, true, 5, true},
        {"group muted and soloed", true, true, false, false, true, 5, false},
        {"group muted via solo", false, false, true, false, true, 5, true},
        {"muted via solo, soloed destination", false, false, true, true, true, 5, false},
        {"not grouped", true, false, false, false, false, 5, false},
        {"not routed to the group", true, false, false, false, true, 6, false},
        {"group audible", false, false, false, false, true, 5, false},
    };
    for (const auto& c : cases) {
        group->setMute(c.groupMute);
        group->setSolo(c.groupSolo);
        group->setMutedViaSolo(c.groupMutedViaSolo);
        alone->setSolo(c.destinationSolo);
        child->setIsGrouped(c.childGrouped);
        child->setOutputRouting(2, c.childRouting);
        EXPECT_EQ(child->isMutedByGroup(alone.get(), state), c.expected) << c.name;
    }
    // With a null destination the child goes to the master, so a group muted via solo silences it;
    // the last row left mute and solo off.
    group->setMutedViaSolo(true);
    EXPECT_TRUE(child->isMutedByGroup(nullptr, state)) << "mixed into the master";
}

TEST_F(GroupedSet, MutedByAnOuterGroup) {
    // Track 10 becomes a group placed before 2 in the track list, and group 2 is grouped into it,
    // so muting 10 reaches child 3 through two levels.
    auto outer = state.getOrCreateTrack(10);
    outer->setType(TrackTypeGroup);
    state.setTracks({10, 2, 3});
    group->setIsGrouped(true);
    group->setOutputRouting(10, Track::feedsGroupRoutingType);
    outer->setMute(true);
    EXPECT_TRUE(child->isMutedByGroup(nullptr, state));
}

TEST_F(GroupedSet, GroupChildrenByIdOrByPosition) {
    // Without group ids, children are found by position: the grouped tracks that follow the group
    // in the track list, here track 3.
    child->setIsGrouped(true);
    auto children = group->getGroupChildren(state);
    ASSERT_EQ(children.size(), 1u) << "the grouped tracks that follow the group";
    EXPECT_EQ(children[0], child);
    // Once track 4 names group 2 by id, position no longer counts: track 4 is the only child, and
    // track 3, which names no group, drops out.
    alone->setGroupTrack(2);
    children = group->getGroupChildren(state);
    ASSERT_EQ(children.size(), 1u) << "with group ids, only the ids count";
    EXPECT_EQ(children[0], alone);
    // Track 3 is not a group and gets an empty list.
    EXPECT_TRUE(child->getGroupChildren(state).empty());
}

namespace {

struct DeviceSet : ::testing::Test {
    // Declared before state, so by member order the sender is built before the state and destroyed
    // after it.
    RecordingSender sender;
    LiveState state;

    // Sets the device active or not, optionally gives it the class blur, and sets its role
    // (RoleEffect by default); the tests below show that only an active, classed device becomes
    // the arbiter.
    std::shared_ptr<AbletonDeviceRepresentation> device(uint64_t id, bool active, bool classed,
                                                        int role = RoleEffect) {
        auto d = state.getOrCreateDevice(id);
        d->setActive(active);
        if (classed)
            d->setClass("blur"_sym);
        d->setRole(role);
        return d;
    }
};

} // namespace

TEST_F(DeviceSet, TheArbiterIsAnnouncedOncePerChange) {
    // Device 10 is classed but inactive, 11 active but unclassed, and 20 both, so at first 20 is
    // the only candidate.
    state.setTracks({1, 2});
    device(10, false, true);
    device(11, true, false);
    device(20, true, true);
    state.getOrCreateChain(1)->setDevices(state, {10, 11});
    EXPECT_TRUE(sender.arbiterIds.empty()) << "no active classed device yet";
    // Setting a chain's devices runs the arbiter update by itself: chain 2's list alone gets 20
    // sent.
    state.getOrCreateChain(2)->setDevices(state, {20});
    EXPECT_EQ(sender.arbiterIds, std::vector<int>{20});
    state.updateArbiter();
    EXPECT_EQ(sender.arbiterIds.size(), 1u) << "unchanged: nothing sent";
    // Classing device 11 moves the arbiter to 11, in chain 1, ahead of chain 2's 20.
    device(11, true, true);
    state.updateArbiter();
    EXPECT_EQ(sender.arbiterIds, (std::vector<int>{20, 11}));
    // Emptying both chains leaves no candidate, and a 0 is sent.
    state.getOrCreateChain(1)->setDevices(state, {});
    state.getOrCreateChain(2)->setDevices(state, {});
    EXPECT_EQ(sender.arbiterIds.back(), 0) << "none left";
}

TEST_F(DeviceSet, TheArbiterSearchGoesDepthFirstThroughRacksAndSurvivesLoops) {
    state.setTracks({1});
    // Rack 30 is active but unclassed, so it only leads the search downward; {31, 0, 32} lists
    // chain 31 alone.
    auto rack = device(30, true, false);
    rack->setIsRack(true);
    rack->setChains(state, {31, 0, 32});
    device(40, true, true);
    state.getOrCreateChain(31)->setDevices(state, {30, 40}); // the rack holds itself first
    state.getOrCreateChain(1)->setDevices(state, {30});
    // Depth first: chain 1, rack 30, chain 31, rack 30 again without looping, then device 40.
    EXPECT_EQ(state.getArbiterId(), 40u);
    EXPECT_TRUE(state.getOrCreateChain(1)->hasVideoDevices());
    EXPECT_TRUE(rack->hasAudibleVideoDevices());
}

// A faulty peer's rack that lists one chain a hundred times, the chain holding the rack
// again: a walk that went down every listed chain would never end.
TEST_F(DeviceSet, TheArbiterSearchVisitsEachChainOnce) {
    // The hundred entries name one chain; the walk sees chain 31 once and finds nothing until
    // device 40 joins it.
    state.setTracks({1});
    auto rack = device(30, true, false);
    rack->setIsRack(true);
    rack->setChains(state, std::vector<uint64_t>(100, 31));
    state.getOrCreateChain(31)->setDevices(state, {30});
    state.getOrCreateChain(1)->setDevices(state, {30});
    EXPECT_EQ(state.getArbiterId(), 0u);
    device(40, true, true);
    state.getOrCreateChain(31)->setDevices(state, {30, 40});
    EXPECT_EQ(state.getArbiterId(), 40u);
}

// A rack listing the chain that holds it, directly or through another rack, as a faulty
// peer can send: nothing of it may outlive the set.
TEST(LiveState, ASetWithARackListingItsOwnChainIsFreedWhole) {
    // Weak pointers watch each part; after the scope ends, every one must have expired, although
    // chain 1 holds rack 12 and rack 12 lists chain 1, and chain 2 holds rack 13, which lists
    // chain 1 as well.
    std::vector<std::weak_ptr<void>> parts;
    {
        auto state = std::make_shared<LiveState>();
        state->setTracks({1});
        state->getOrCreateChain(1)->setDevices(*state, {12});
        const auto rack = state->getOrCreateDevice(12);
        rack->setIsRack(true);
        rack->setChains(*state, {1, 2});
        state->getOrCreateChain(2)->setDevices(*state, {13});
        const auto inner = state->getOrCreateDevice(13);
        inner->setIsRack(true);
        inner->setChains(*state, {1});
        // The arbiter search also walks the cycle before the set goes.
        state->updateArbiter();
        parts = {state->getTrack(1), state->getOrCreateChain(1), state->getOrCreateChain(2), rack, inner};
    }
    for (std::size_t part = 0; part < parts.size(); ++part)
        EXPECT_TRUE(parts[part].expired()) << "part " << part;
}

// Racks and groups nested far deeper than any real set, as a faulty peer can send them:
// every walk ends within its depth bound and on a small stack.
namespace {
// Twenty thousand levels, more than any walk's depth bound allows.
constexpr uint64_t pastBelief = 20000;
}

TEST(LiveState, WalksThroughRacksNestedPastBeliefStopAtTheirDepthBound) {
    // The body runs on a reduced stack, so a walk that recursed once per level would overflow
    // instead of passing.
    quenlark::foundation::testing::runOnSmallStack([] {
        LiveState state;
        state.setTracks({1});
        // Chain 1 holds rack 2, whose chain 3 holds rack 4, and so on down.
        for (uint64_t level = 0; level < pastBelief; ++level) {
            // Level k gives rack 2k + 2, whose chain is 2k + 3, placed in chain 2k + 1: level 0 is
            // rack 2 in chain 1, listing chain 3.
            const auto rack = state.getOrCreateDevice(2 * level + 2);
            rack->setIsRack(true);
            rack->setChains(state, {2 * level + 3});
            state.getOrCreateChain(2 * level + 1)->setDevices(state, {2 * level + 2});
        }
        const auto bottom = state.getOrCreateDevice(1);
        bottom->setActive(true);
        bottom->setClass("blur"_sym);
        // The bottom device sits in chain 40001, below every rack.
        state.getOrCreateChain(2 * pastBelief + 1)->setDevices(state, {1});
        EXPECT_EQ(state.getArbiterId(), 0u) << "the branch past the bound offers nothing";
        EXPECT_TRUE(state.getOrCreateChain(1)->hasVideoDevices()) << "past the bound counts as video";
        EXPECT_TRUE(state.getOrCreateDevice(2)->hasAudibleVideoDevices());
    });
}

TEST(LiveState, WalksThroughGroupsNestedPastBeliefStopAtTheirDepthBound) {
    quenlark::foundation::testing::runOnSmallStack([] {
        LiveState state;
        // Track k goes out into group k + 1.
        for (uint64_t id = 1; id <= pastBelief; ++id) {
            const auto track = state.getOrCreateTrack(id);
            track->setType(TrackTypeGroup);
            track->setOutputRouting(static_cast<int64_t>(id + 1), 0);
        }
        const auto first = state.getOrCreateTrack(1);
        first->setVolume(0.5f);
        first->setCrossfadeAssign(0);
        // The walk up 20000 groups stops at its bound and still gives track 1's own 0.5 and a
        // crossfade gain of 1.
        EXPECT_FLOAT_EQ(first->getEffectiveVolume(state), 0.5f);
        EXPECT_FLOAT_EQ(first->getCrossfadeGain(0, state), 1.0f);
    });
}

TEST(LiveState, AGroupNestedPastBeliefIsStillSilencedByTheOutermostGroup) {
    quenlark::foundation::testing::runOnSmallStack([] {
        LiveState state;
        std::vector<uint64_t> ids;
        // Track k is a group routed into k - 1 with feedsGroupRoutingType; track 1 is not grouped
        // and so is the outermost.
        for (uint64_t id = 1; id <= pastBelief; ++id) {
            const auto track = state.getOrCreateTrack(id);
            track->setType(TrackTypeGroup);
            track->setIsGrouped(id > 1);
            track->setOutputRouting(static_cast<int64_t>(id - 1), Track::feedsGroupRoutingType);
            ids.push_back(id);
        }
        state.setTracks(ids);
        const auto innermost = state.getOrCreateTrack(pastBelief);
        EXPECT_FALSE(innermost->isMutedByGroup(nullptr, state));
        state.getOrCreateTrack(1)->setMute(true);
        // Muting track 1, 20000 levels up, still silences the innermost track, so the mute check
        // reaches the outermost group.
        EXPECT_TRUE(innermost->isMutedByGroup(nullptr, state));
    });
}

TEST(LiveState, ARackKeepsTheChainsItListsUntilItGoes) {
    double now = 1000.0;
    ScopedTimeSource time([&] { return now; });
    LiveState state;
    state.setTracks({1});
    state.getOrCreateChain(1)->setDevices(state, {5});
    // Device 5 lists chain 20 without being made a rack, and that is enough to keep chain 20.
    state.getOrCreateDevice(5)->setChains(state, {20});
    // Steps the clock in 0.5-second ticks, ten per five seconds, calling update on each.
    const auto tickFor = [&](double seconds) {
        for (const double end = now + seconds; now < end; now += 0.5)
            StickyWeakPointerBase::update(now);
    };
    tickFor(5.0);
    // at() throws for a missing key, so the entry for 20 stays in the map and only its pointer is
    // checked.
    ASSERT_NE(state.getChains().at(20).get(), nullptr) << "listed by a rack of the set";
    EXPECT_EQ(state.getOrCreateDevice(5)->getChains().size(), 1u);

    // Emptying chain 1 drops rack 5 from the set; the chain it lists goes one release delay later,
    // because the rack held it until then.
    state.getOrCreateChain(1)->setDevices(state, {});
    tickFor(5.0);
    EXPECT_EQ(state.getDevices().at(5).get(), nullptr) << "the rack left the set";
    tickFor(5.0);
    EXPECT_EQ(state.getChains().at(20).get(), nullptr) << "and its chain after it";
}

TEST_F(DeviceSet, VideoDevicesInChainsAndRacks) {
    // Rack 50 has no role; chain 51 holds instrument 60 and chain 52 holds properties device 61,
    // both active and classed.
    auto rack = device(50, true, false, RoleNotSet);
    rack->setIsRack(true);
    rack->setChains(state, {51, 52});
    auto muted = state.getOrCreateChain(51);
    muted->setDevices(state, {60});
    device(60, true, true, RoleInstrument);
    muted->setMute(true);
    // Device 61 sits in the unmuted chain, yet the checks below show that a properties device does
    // not count as audible video.
    state.getOrCreateChain(52)->setDevices(state, {61});
    device(61, true, true, RoleProperties);
    state.getOrCreateChain(1)->setDevices(state, {50});
    EXPECT_TRUE(state.getOrCreateChain(1)->hasVideoDevices()) << "mute is not considered";
    EXPECT_FALSE(rack->hasAudibleVideoDevices()) << "the only video device sits in a muted chain";
    // Soloing the muted chain makes 60 audible again; marking the chain muted via solo then
    // silences it once more.
    muted->setSolo(true);
    EXPECT_TRUE(rack->hasAudibleVideoDevices());
    muted->setMutedViaSolo(true);
    EXPECT_FALSE(rack->hasAudibleVideoDevices());
}

TEST_F(DeviceSet, OnePropertiesDeviceIsToldItIsInUse) {
    auto chain = state.getOrCreateChain(1);
    // Three properties devices, 70 inactive; 73 is an effect and takes no part.
    device(70, false, true, RoleProperties);
    device(71, true, true, RoleProperties);
    device(72, true, true, RoleProperties);
    device(73, true, true, RoleEffect);
    chain->setDevices(state, {70, 71, 72, 73});
    // Only the first active properties device, 71, is told it is used; 70 and 72 get 0.
    chain->updatePropertiesDeviceUse();
    using M = RecordingSender::DeviceMessage;
    EXPECT_EQ(sender.deviceMessages,
              (std::vector<M>{{70, "used", {0}}, {71, "used", {1}}, {72, "used", {0}}}));
    chain->updatePropertiesDeviceUse();
    EXPECT_EQ(sender.deviceMessages.size(), 3u) << "nothing changed: nothing sent";
    state.getOrCreateDevice(70)->setActive(true);
    // Activating 70 makes it the used one, and all three properties devices are told again, 72
    // included though its value stays 0: three more messages.
    chain->updatePropertiesDeviceUse();
    EXPECT_EQ(sender.deviceMessages.size(), 6u);
    EXPECT_EQ(sender.deviceMessages[3], (M{70, "used", {1}}));
    // All three properties devices are now active; the effect 73 is not counted.
    EXPECT_EQ(chain->countActivePropertiesDevices(), 3);
}
