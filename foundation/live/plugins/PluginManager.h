#pragma once

#include "foundation/live/plugins/Plugin.h"
#include "foundation/live/plugins/PluginIdentifier.h"
#include "foundation/live/plugins/TrackOutputKey.h"
#include "foundation/util/Symbol.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quenlark::foundation::live {
class LiveState;
}

namespace quenlark::foundation {

// Told when the manager has made a plug-in or reset one for a new class announcement.
class PluginManagerDelegate {
  public:
    virtual ~PluginManagerDelegate() = 0;
    virtual void pluginCreated(Plugin* plugin);
    virtual void pluginReset(Plugin* plugin);
};

// Binds one plug-in to each video device of the mirrored Live set, made by the factory
// registered for the device's class name and version, and drives the plug-ins once per
// frame. A plug-in that throws is reported on the console and skipped for that frame;
// the others go on.
class PluginManager {
  public:
    using DevicePointer = std::shared_ptr<live::AbletonDeviceRepresentation>;
    using Factory = std::function<std::shared_ptr<Plugin>(const DevicePointer&)>;

    // Devices get plug-ins only when their application id is in the list.
    explicit PluginManager(std::vector<std::int32_t> acceptedAppIds);

    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    // The first registration of an identifier stands.
    template <typename T>
    void registerPlugin(const PluginIdentifier& identifier) {
        registerFactory(identifier, [](const DevicePointer& device) { return std::make_shared<T>(device); });
    }
    void registerFactory(const PluginIdentifier& identifier, Factory factory);

    void setDelegate(PluginManagerDelegate* newDelegate) { delegate = newDelegate; }

    // Once per frame, before rendering: drops the plug-ins whose device has gone, makes
    // the plug-ins of new devices and hands each its modulators, notes and parameters.
    void update(const live::TransportState& state, live::LiveState& liveState);

    // The plug-in made for the device while the device's class is still the one it was
    // made for; null otherwise.
    std::shared_ptr<Plugin> getPlugin(const live::AbletonDeviceRepresentation& device) const;
    std::shared_ptr<Plugin> getOrCreatePlugin(const DevicePointer& device);

    // True when some plug-in reads the tap in this frame.
    bool isSidechainSource(const TrackOutputKey& key) const;
    // Every tap some plug-in reads in this frame, gathered in one pass over the plug-ins.
    std::unordered_set<TrackOutputKey> getSidechainSources() const;

    void resetAll();
    void transportStarted(const live::TransportState& state);
    void transportStopped(const live::TransportState& state);
    void transportJumped(const live::TransportState& state);

    // Drops every plug-in.
    void clear() { plugins.clear(); }

    // Tells the user on the console that a plug-in failed and why.
    static void reportPluginError(std::int64_t deviceId, Symbol className, const std::exception& error);
    std::size_t getPluginCount() const { return plugins.size(); }

  private:
    struct PluginEntry {
        Symbol className;
        std::shared_ptr<Plugin> plugin;
    };

    void removeStalePlugins(live::LiveState& liveState);
    bool isAccepted(const live::AbletonDeviceRepresentation& device) const;
    void updateDevice(const DevicePointer& device, const live::TransportState& state,
                      live::LiveState& liveState);
    void driveDevice(live::AbletonDeviceRepresentation& device, Plugin& plugin,
                     const live::TransportState& state);
    void pairBuddy(const std::shared_ptr<Plugin>& plugin, live::LiveState& liveState);
    void forEachPlugin(const std::function<void(Plugin&)>& call);

    std::unordered_map<PluginIdentifier, Factory> factories;
    std::map<std::int64_t, PluginEntry> plugins;
    std::vector<std::int32_t> acceptedAppIds;
    PluginManagerDelegate* delegate = nullptr;
};

} // namespace quenlark::foundation
