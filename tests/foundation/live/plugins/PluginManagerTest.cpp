/*
 * Tests the plug-in manager's frame loop. Each update finds the accepted, active devices of the
 * live state and creates or drops a plug-in for each one. It then calls every plug-in in a fixed
 * order: reset when new, modulators, notes, parameters, then update. It also pairs buddy devices
 * with their partners and resets plug-ins when the song starts over. Each spy plug-in writes its
 * calls to one shared log as "device id:call", so tests compare the log after each frame. The
 * fixture builds every device into chain 100 in the order it was added.
 */
#include "foundation/live/plugins/PluginManager.h"
#include "foundation/live/model/Chain.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/plugins/BuddyPlugin.h"
#include "tests/foundation/live/support/ConsoleRecorder.h"
#include "tests/foundation/live/support/SpyPlugin.h"

#include <gtest/gtest.h>

namespace quenlark::foundation {
namespace {

using live::AbletonDeviceRepresentation;
using live::LiveState;
using live::TransportState;
using testing::SpyPlugin;

// A spy that names a sidechain source while asked to.
class SidechainSpy : public SpyPlugin {
  public:
    using SpyPlugin::SpyPlugin;
    // The sidechain is named again on every update, because the manager keeps it for one frame
    // only.
    void update(const TransportState& state) override {
        SpyPlugin::update(state);
        if (readsTap)
            setSidechain("input"_sym, TrackOutputKey(1, "Post FX"_sym));
    }
    bool readsTap = true;
};

// A spy that, called about its device's parameters, modulators or chain, changes them: it
// adds many of each, and makes its chain list a new device.
class ReshapingSpy : public SpyPlugin {
  public:
    using SpyPlugin::SpyPlugin;
    // Adds 64 parameters to its own device while the manager is still walking that device's
    // parameters.
    void parameterChanged(const Symbol& name, const std::shared_ptr<live::DeviceParam>& parameter) override {
        SpyPlugin::parameterChanged(name, parameter);
        for (int index = 0; index < 64; ++index)
            getDevice()->getOrCreateParam(Symbol("grown " + std::to_string(index)));
    }
    void modulatorChanged(const Symbol& key,
                          const std::shared_ptr<live::DeviceModulator>& modulator) override {
        SpyPlugin::modulatorChanged(key, modulator);
        for (int index = 0; index < 64; ++index)
            getDevice()->getOrCreateModulator(Symbol("grown " + std::to_string(index)));
    }
    void update(const TransportState& state) override {
        SpyPlugin::update(state);
        // Replaces chain 100's list with its own device followed by eight other ids, dropping
        // device 6 from the list during the frame.
        if (chain != nullptr)
            chain->setDevices(*liveState, {getDevice()->getId(), 77, 78, 79, 80, 81, 82, 83, 84});
    }
    // Both stay null until a test sets them, so the chain is rewritten only from then on.
    live::LiveState* liveState = nullptr;
    std::shared_ptr<live::Chain> chain;
};

class PluginManagerTest : public ::testing::Test {
  protected:
    PluginManagerTest() {
        // The log is shared between spies and kept across tests, so each test starts by emptying
        // it.
        log->clear();
        // All four classes are registered at version 1, the version addDevice gives every device.
        manager.registerPlugin<SpyPlugin>(PluginIdentifier("blur"_sym, 1));
        manager.registerPlugin<SpyPlugin>(PluginIdentifier("mirror"_sym, 1));
        manager.registerPlugin<SidechainSpy>(PluginIdentifier("sidechain"_sym, 1));
        manager.registerPlugin<ReshapingSpy>(PluginIdentifier("reshaping"_sym, 1));
    }

    // An accepted, active device of that class in chain 100.
    std::shared_ptr<AbletonDeviceRepresentation> addDevice(std::uint64_t id, const char* className,
                                                           int role = live::RoleEffect) {
        auto device = state.getOrCreateDevice(id);
        // App id 1 is in the list the manager is built with; the test that sets 7 expects no
        // plug-in.
        device->setAppId(1);
        device->setVersion(1);
        device->setRole(role);
        device->setActive(true);
        device->setClass(Symbol(className));
        chainDevices.push_back(id);
        // The whole list is set again each time, so the chain holds the devices in the order
        // added.
        state.getOrCreateChain(100)->setDevices(state, chainDevices);
        return device;
    }

    void frame() { manager.update(TransportState(), state); }

    std::vector<std::string> takeLog() {
        auto calls = *log;
        log->clear();
        return calls;
    }

    template <typename T = SpyPlugin>
    std::shared_ptr<T> pluginOf(const std::shared_ptr<AbletonDeviceRepresentation>& device) {
        // Null both when the device has no plug-in and when its plug-in is not of type T.
        return std::dynamic_pointer_cast<T>(manager.getPlugin(*device));
    }

    std::shared_ptr<SpyPlugin::Log> log = SpyPlugin::sharedLog();
    LiveState state;
    // The list of accepted values; an empty list, as in one test below, accepts no device.
    PluginManager manager{{0, 1}};
    std::vector<std::uint64_t> chainDevices;
};

TEST_F(PluginManagerTest, EachFrameCallsThePluginInItsOrder) {
    const auto device = addDevice(5, "blur");
    device->getOrCreateModulator("m"_sym);
    device->getOrCreateParam("a"_sym);
    device->getOrCreateParam("b"_sym);
    device->addNote(std::make_shared<live::Note>(60, 100, TransportState()));

    frame();
    // Only the first frame of a new plug-in starts with a reset; parameters come in name order,
    // after the modulators and the note count.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:reset", "5:modulator m", "5:notes 1", "5:param a",
                                                   "5:param b", "5:update"}));
    // The frame hands the notes over and empties the buffer, and it clears the class-changed flag.
    EXPECT_TRUE(device->getNoteBuffer().empty());
    EXPECT_FALSE(device->hasClassChanged());
    frame();
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"5:modulator m", "5:notes 0", "5:param a", "5:param b", "5:update"}));
}

TEST_F(PluginManagerTest, APluginChangingItsDeviceWhileCalledGetsTheDeviceAsTheFrameFoundIt) {
    const auto device = addDevice(5, "reshaping");
    addDevice(6, "blur");
    device->getOrCreateModulator("m"_sym);
    device->getOrCreateParam("a"_sym);
    frame();
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:reset", "5:modulator m", "5:notes 0", "5:param a",
                                                   "5:update", "6:reset", "6:notes 0", "6:update"}));

    const auto plugin = pluginOf<ReshapingSpy>(device);
    plugin->liveState = &state;
    plugin->chain = state.getOrCreateChain(100);
    frame();
    const auto calls = takeLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "5:update"), 1);
    // Device 6 is still called once, even though the reshaping plug-in removed it from the chain
    // during the same frame.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "6:update"), 1) << "the chain as the frame found it";
    // The parameter "a" plus 64 grown ones gives 65, so the growth did happen, even though the
    // calls followed the parameters the frame started with.
    EXPECT_EQ(device->getParams().size(), 65u);
}

TEST_F(PluginManagerTest, TheFirstRegistrationOfAClassStands) {
    manager.registerPlugin<BuddyPlugin>(PluginIdentifier("blur"_sym, 1));
    const auto device = addDevice(5, "blur");
    frame();
    // A later registration of another type for blur is ignored, so the device still gets a spy.
    EXPECT_NE(pluginOf(device), nullptr);
}

TEST_F(PluginManagerTest, OnlyAcceptedActiveVideoDevicesOfAKnownClassGetPlugins) {
    // Each device fails one condition: a version of -1, app id 7, a properties role, an
    // unregistered class, or a class marked unknown.
    addDevice(1, "blur")->setVersion(-1);
    addDevice(2, "blur")->setAppId(7);
    addDevice(3, "blur", live::RoleProperties);
    addDevice(4, "nothing-registered");
    const auto unknownClass = addDevice(6, "blur");
    unknownClass->setClassKnown(false);
    frame();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(manager.getPluginCount(), 0u);

    PluginManager acceptsNothing{{}};
    acceptsNothing.registerPlugin<SpyPlugin>(PluginIdentifier("blur"_sym, 1));
    addDevice(8, "blur");
    acceptsNothing.update(TransportState(), state);
    EXPECT_EQ(acceptsNothing.getPluginCount(), 0u);
}

TEST_F(PluginManagerTest, AnInactiveDeviceKeepsItsPluginAndItsNotes) {
    const auto device = addDevice(5, "blur");
    frame();
    takeLog();
    device->setActive(false);
    device->addNote(std::make_shared<live::Note>(60, 100, TransportState()));
    frame();
    // An inactive device is skipped entirely: no calls, and its notes stay in the buffer.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(device->getNoteBuffer().size(), 1u);
    EXPECT_EQ(manager.getPluginCount(), 1u);
    device->setActive(true);
    frame();
    // Once active again, the held note is the first thing the plug-in gets, with no reset, because
    // the plug-in was kept.
    EXPECT_EQ(takeLog()[0], "5:notes 1");
}

TEST_F(PluginManagerTest, AClassChangeGivesOneEmptyFrameThenOneReset) {
    const auto device = addDevice(5, "blur");
    frame();
    const auto blur = pluginOf(device);
    takeLog();
    device->setClass("mirror"_sym);
    frame();
    // On the frame of the class change, the old plug-in is dropped and no new one is made yet.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(manager.getPlugin(*device), nullptr);
    frame();
    const auto calls = takeLog();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "5:reset");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "5:reset"), 1);
    // The next frame makes a new plug-in that is reset exactly once.
    EXPECT_NE(pluginOf(device), blur);
}

TEST_F(PluginManagerTest, PluginsOfDevicesThatLeftTheSetAreDropped) {
    const auto device = addDevice(5, "blur");
    frame();
    std::weak_ptr<Plugin> plugin = manager.getPlugin(*device);
    LiveState refreshed;
    // A state without device 5 drops its plug-in, and nothing else holds it, so the weak pointer
    // expires.
    manager.update(TransportState(), refreshed);
    EXPECT_TRUE(plugin.expired());
}

TEST_F(PluginManagerTest, TransportEventsResetWhereTheSongStartsOver) {
    addDevice(5, "blur");
    frame();
    takeLog();
    const TransportState stopped;
    const TransportState playing(4.0, 120.0, 1.0, 1.0, true);
    manager.transportJumped(stopped);
    // A jump while stopped resets first; a jump while playing only reports the jump.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:reset", "5:jumped"}));
    manager.transportJumped(playing);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:jumped"}));
    manager.transportStarted(playing);
    // Starting resets first; stopping does not.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:reset", "5:started"}));
    manager.transportStopped(stopped);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:stopped"}));
}

TEST_F(PluginManagerTest, ASidechainLastsOneFrame) {
    const auto device = addDevice(5, "sidechain");
    const TrackOutputKey tap(1, "Post FX"_sym);
    frame();
    EXPECT_TRUE(manager.isSidechainSource(tap));
    EXPECT_FALSE(manager.isSidechainSource(TrackOutputKey(1, "Pre FX"_sym)));
    pluginOf<SidechainSpy>(device)->readsTap = false;
    frame();
    // Once the plug-in stops naming the tap, the tap is no longer a source on the very next frame.
    EXPECT_FALSE(manager.isSidechainSource(tap));
}

TEST_F(PluginManagerTest, AThrowingPluginIsReportedAndTheOthersGoOn) {
    testing::ConsoleRecorder console;
    const auto faulty = addDevice(5, "blur");
    addDevice(6, "blur");
    frame();
    takeLog();
    pluginOf(faulty)->throwOn = "notes 1";
    faulty->addNote(std::make_shared<live::Note>(60, 100, TransportState()));
    frame();
    // The throw ends device 5's calls for that frame, so its update is skipped, while device 6
    // runs as usual.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:notes 1", "6:notes 0", "6:update"}));
    // The notes are emptied even though the plug-in failed while taking them.
    EXPECT_TRUE(faulty->getNoteBuffer().empty());
    // One error at level 2 names the class, the device and the exception's message.
    EXPECT_EQ(console.count(2, "Plug-in blur of device 5 failed: spy failed in notes 1"), 1);

    pluginOf(faulty)->throwOn = "jumped";
    manager.transportJumped(TransportState(0, 120, 0, 0, true));
    // A throw in a transport event does not stop the other plug-in from getting the event.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:jumped", "6:jumped"}));
}

class BuddyTest : public PluginManagerTest {
  protected:
    std::shared_ptr<AbletonDeviceRepresentation> addBuddy(std::uint64_t id, int buddyId) {
        auto buddy = addDevice(id, "buddy", live::RoleBuddy);
        setBuddyId(buddy, buddyId);
        return buddy;
    }

    static void setBuddyId(const std::shared_ptr<AbletonDeviceRepresentation>& buddy, int buddyId) {
        // The partner's device id travels as a float parameter named buddyId.
        buddy->getOrCreateParam("buddyId"_sym)->setValues({static_cast<float>(buddyId)}, TransportState());
    }
};

TEST_F(BuddyTest, ABuddyRelaysItsParametersAndNotesToItsPartner) {
    const auto partner = addDevice(5, "blur");
    const auto buddy = addBuddy(9, 5);
    buddy->getOrCreateParam("amount"_sym);
    frame();
    EXPECT_EQ(manager.getPlugin(*buddy)->getBuddy(), manager.getPlugin(*partner));
    EXPECT_EQ(manager.getPlugin(*partner)->getBuddy(), manager.getPlugin(*buddy));
    takeLog();
    buddy->addNote(std::make_shared<live::Note>(60, 100, TransportState()));
    frame();
    // After the partner's own calls, the buddy's note and parameter reach the partner's plug-in,
    // so they are logged under device 5.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"5:notes 0", "5:update", "5:notes 1", "5:param amount"}));
}

TEST_F(BuddyTest, ANewBuddyIdBreaksThePairAtOnceAndPairsAgainNextFrame) {
    const auto first = addDevice(5, "blur");
    const auto second = addDevice(7, "mirror");
    const auto buddy = addBuddy(9, 5);
    frame();
    setBuddyId(buddy, 7);
    // Changing the buddyId unpairs both sides at once, before any frame runs.
    EXPECT_EQ(manager.getPlugin(*buddy)->getBuddy(), nullptr);
    EXPECT_EQ(manager.getPlugin(*first)->getBuddy(), nullptr);
    frame();
    // Pairing with the new partner waits for the next frame.
    EXPECT_EQ(manager.getPlugin(*buddy)->getBuddy(), manager.getPlugin(*second));
}

TEST_F(BuddyTest, ABuddyNeverPairsWithItselfOrAnotherBuddy) {
    const auto self = addBuddy(9, 9);
    const auto one = addBuddy(10, 11);
    const auto other = addBuddy(11, 10);
    frame();
    // Two frames leave time for any pairing to happen, yet a buddy pointing at itself or at
    // another buddy stays alone.
    frame();
    for (const auto& buddy : {self, one, other})
        EXPECT_EQ(manager.getPlugin(*buddy)->getBuddy(), nullptr);
}

TEST_F(BuddyTest, APairKeepsNeitherAliveAndARecreatedPartnerPairsAgain) {
    auto partner = addDevice(5, "blur");
    const auto buddy = addBuddy(9, 5);
    frame();
    std::weak_ptr<Plugin> oldPartner = manager.getPlugin(*partner);
    partner->setClass("mirror"_sym);
    frame();
    // The buddy's link does not keep the replaced partner's plug-in alive.
    EXPECT_TRUE(oldPartner.expired());
    frame();
    // The frame after the new plug-in is made, the buddy pairs with it.
    EXPECT_NE(manager.getPlugin(*buddy)->getBuddy(), nullptr);
    EXPECT_EQ(manager.getPlugin(*buddy)->getBuddy(), manager.getPlugin(*partner));
}

} // namespace
} // namespace quenlark::foundation
