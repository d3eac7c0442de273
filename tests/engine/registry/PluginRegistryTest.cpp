/*
 * Checks which plug-in class registerEnginePlugins makes for a device, keyed by its class name and
 * version, and which devices get none at all. The fixture registers every row through standInFor,
 * so each plug-in built remembers the registration row that made it. A one-frame manager update
 * over a chain of all added devices then shows which row won for each device. Devices from
 * application ids other than 0 and 1 get nothing. Two standalone tests check a key whose first row
 * makes nothing.
 */
#include "engine/registry/PluginRegistry.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/Chain.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/plugins/BuddyPlugin.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using quenlark::foundation::BuddyPlugin;
using quenlark::foundation::Plugin;
using quenlark::foundation::PluginManager;
using quenlark::foundation::Symbol;
using quenlark::foundation::live::AbletonDeviceRepresentation;
using quenlark::foundation::live::LiveState;
using quenlark::foundation::live::TransportState;

// Stands in for a registered class that is not built: remembers which row made it.
class StandIn : public Plugin {
  public:
    // Keeps a reference to the row, not a copy, so the row must outlive the plug-in.
    StandIn(const DevicePointer& standInDevice, const PluginRegistration& madeBy)
        : Plugin(standInDevice), row(madeBy) {}
    const PluginRegistration& row;
};

PluginManager::Factory standInFor(const PluginRegistration& row) {
    // Every row gets a factory that builds a StandIn tied to that row, whatever class the row
    // names.
    return
        [&row](const PluginManager::DevicePointer& device) { return std::make_shared<StandIn>(device, row); };
}

class PluginRegistryTest : public ::testing::Test {
  protected:
    explicit PluginRegistryTest() { registerEnginePlugins(manager, standInFor); }

    // An active effect device of that class and version, from application 1 unless told.
    std::shared_ptr<AbletonDeviceRepresentation> addDevice(const std::string& className, int version,
                                                           int appId = 1) {
        // Ids start at 1 and grow with each device. The whole list is set on chain 100 each time,
        // so devices added earlier stay in the chain.
        const auto id = static_cast<std::uint64_t>(deviceIds.size() + 1);
        auto device = state.getOrCreateDevice(id);
        device->setAppId(appId);
        device->setVersion(version);
        device->setRole(quenlark::foundation::live::RoleEffect);
        device->setActive(true);
        device->setClass(Symbol(className));
        deviceIds.push_back(id);
        state.getOrCreateChain(100)->setDevices(state, deviceIds);
        return device;
    }

    // The class of the plug-in made for the device in one frame; empty for none.
    std::string pluginClassOf(const std::shared_ptr<AbletonDeviceRepresentation>& device) {
        // The manager builds plug-ins during update, so a device added since the last frame has
        // one only after this call.
        manager.update(TransportState(), state);
        const auto plugin = manager.getPlugin(*device);
        if (plugin == nullptr)
            return {};
        // The buddy plug-in is tested first because it is not a StandIn, and the StandIn cast
        // below would give null for it.
        if (std::dynamic_pointer_cast<BuddyPlugin>(plugin))
            return "BuddyPlugin";
        return std::string(std::dynamic_pointer_cast<StandIn>(plugin)->row.pluginClass);
    }

    PluginManager manager{{acceptedAppIds.begin(), acceptedAppIds.end()}};
    LiveState state;
    std::vector<std::uint64_t> deviceIds;
};

TEST_F(PluginRegistryTest, EveryKeyMakesTheClassOfItsFirstRegistration) {
    // The buddy key is seeded so the loop skips it and checks it on its own. A repeated key is
    // skipped, so each key is checked against its first row only.
    std::set<std::pair<std::string, int>> keys{{"buddy", 1}};
    for (const auto& row : pluginRegistrations) {
        if (!keys.emplace(row.deviceClass, row.version).second)
            continue;
        EXPECT_EQ(pluginClassOf(addDevice(std::string(row.deviceClass), row.version)), row.pluginClass)
            << row.deviceClass << " " << row.version;
    }
    // 64 distinct keys, the seeded buddy key included.
    EXPECT_EQ(keys.size(), 64u);
    EXPECT_EQ(pluginClassOf(addDevice("buddy", 1)), "BuddyPlugin");
    // "displacement" 3 has more than one row, and the first one, Displacement, wins.
    EXPECT_EQ(pluginClassOf(addDevice("displacement", 3)), "Displacement");
}

TEST_F(PluginRegistryTest, ClassAndVersionMustMatchExactly) {
    // Names are case-sensitive: "Bend" and "colorize" are unknown while "Colorize" is known, and
    // neither case of "hatch" is registered. The versions must match too, so bend 0 and bend 2
    // make nothing.
    const std::pair<const char*, int> unknown[] = {{"feedback", 6}, {"bend", 2},     {"simpler", 1},
                                                   {"isf", 3},      {"colorize", 1}, {"Bend", 1},
                                                   {"Hatch", 1},    {"hatch", 1},    {"bend", 0}};
    for (const auto& [className, version] : unknown)
        EXPECT_EQ(pluginClassOf(addDevice(className, version)), "") << className << " " << version;
    EXPECT_EQ(pluginClassOf(addDevice("Colorize", 1)), "Colorize");
}

TEST_F(PluginRegistryTest, OnlyApplicationsZeroAndOneGetPlugins) {
    for (const int appId : {0, 1})
        EXPECT_EQ(pluginClassOf(addDevice("bend", 1, appId)), "Bend") << appId;
    for (const int appId : {2, -1})
        EXPECT_EQ(pluginClassOf(addDevice("bend", 1, appId)), "") << appId;
}

TEST(PluginRegistry, ARowThatMakesNothingStillHoldsItsKey) {
    auto device = std::make_shared<AbletonDeviceRepresentation>();
    device->setVersion(3);
    device->setClass("displacement"_sym);

    // Only the later "displacement" 3 row makes a plug-in: the earlier row's key stands.
    PluginManager onlyLaterRow{{0, 1}};
    registerEnginePlugins(onlyLaterRow, [](const PluginRegistration& row) -> PluginManager::Factory {
        if (row.pluginClass == "DeprecatedDisplacement")
            return standInFor(row);
        return [](const PluginManager::DevicePointer&) { return std::shared_ptr<Plugin>(); };
    });
    EXPECT_EQ(onlyLaterRow.getOrCreatePlugin(device), nullptr);
}

TEST(PluginRegistry, AKeyWhoseClassIsNotBuiltYetMakesNoPlugin) {
    PluginManager engine{{0, 1}};
    // These are the real registrations, with no factory passed.
    registerEnginePlugins(engine);
    std::set<std::pair<std::string_view, int>> seen;
    for (const auto& row : pluginRegistrations) {
        // Only the first row of each key counts, and only when that row has no maker.
        if (!seen.emplace(row.deviceClass, row.version).second || row.maker != nullptr)
            continue;
        auto device = std::make_shared<AbletonDeviceRepresentation>();
        device->setVersion(row.version);
        device->setClass(Symbol(std::string(row.deviceClass)));
        EXPECT_EQ(engine.getOrCreatePlugin(device), nullptr) << row.deviceClass << " " << row.version;
    }
}

} // namespace
