/*
 * Owns the map from device id to plug-in and runs the per-frame pass. The update method first
 * drops plug-ins whose device has left the Live state. It then walks each chain's devices,
 * creating plug-ins on demand from the factory registry and pairing buddy devices. Each plug-in is
 * then driven in a fixed order: class-change reset, modulators, notes, parameters, update.
 * Transport events fan out through forEachPlugin, which reports a plug-in that throws and moves on
 * to the next. Sidechain queries read what each plug-in recorded during the current frame.
 */
#include "foundation/live/plugins/PluginManager.h"

#include "foundation/diagnostics/Console.h"
#include "foundation/live/model/AbletonDeviceRepresentation.h"
#include "foundation/live/model/Chain.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/plugins/BuddyPlugin.h"

#include <algorithm>

namespace quenlark::foundation {

namespace {

bool isVideoRole(std::int32_t role) {
    // Only these three roles count as video devices that can carry a plug-in.
    return role == live::RoleInstrument || role == live::RoleEffect || role == live::RoleBuddy;
}

} // namespace

PluginManagerDelegate::~PluginManagerDelegate() = default;
void PluginManagerDelegate::pluginCreated(Plugin*) {}
void PluginManagerDelegate::pluginReset(Plugin*) {}

PluginManager::PluginManager(std::vector<std::int32_t> appIds) : acceptedAppIds(std::move(appIds)) {
    // Starts with at least eight buckets and allows one entry per bucket on average before the
    // table rehashes.
    factories.rehash(8);
    factories.max_load_factor(1.0f);
    // Registered first, so any later registration under ("buddy", 1) is ignored by
    // registerFactory.
    registerPlugin<BuddyPlugin>(PluginIdentifier("buddy"_sym, 1));
}

void PluginManager::registerFactory(const PluginIdentifier& identifier, Factory factory) {
    factories.try_emplace(identifier, std::move(factory));
}

void PluginManager::update(const live::TransportState& state, live::LiveState& liveState) {
    // Stale entries go first, so a device recreated under a reused id gets a fresh plug-in in this
    // same pass.
    removeStalePlugins(liveState);
    for (const auto& chain : liveState.getLiveChains()) {
        // Copies, here and below: a plug-in may change the set it is handed while it runs.
        const auto devices = chain->getDevices();
        for (const auto& device : devices)
            updateDevice(device, state, liveState);
        chain->updatePropertiesDeviceUse();
    }
}

void PluginManager::removeStalePlugins(live::LiveState& liveState) {
    std::erase_if(plugins, [&liveState](const auto& entry) {
        // An expired device pointer means the device object has been destroyed.
        const auto device = entry.second.plugin->getDevice();
        if (device == nullptr)
            return true;
        const auto& devices = liveState.getDevices();
        const auto current = devices.find(static_cast<std::uint64_t>(entry.first));
        // Pointers are compared, not only ids: if the id now names a different device object, the
        // old plug-in is dropped.
        return current == devices.end() || current->second.get() != device;
    });
}

bool PluginManager::isAccepted(const live::AbletonDeviceRepresentation& device) const {
    // All three conditions must hold. With an empty accepted list, no device gets a plug-in.
    return isVideoRole(device.getRole()) && device.isActive() &&
           std::find(acceptedAppIds.begin(), acceptedAppIds.end(), device.getAppId()) != acceptedAppIds.end();
}

void PluginManager::updateDevice(const DevicePointer& device, const live::TransportState& state,
                                 live::LiveState& liveState) {
    if (device == nullptr || !isAccepted(*device))
        return;
    try {
        const auto plugin = getOrCreatePlugin(device);
        if (plugin == nullptr)
            return;
        // Cleared before the plug-in runs, so a plug-in must record its taps again in every frame
        // it is driven.
        plugin->clearSidechains();
        // Pairing happens before driving, so this frame's notes and parameters already reach the
        // partner.
        if (device->getRole() == live::RoleBuddy)
            pairBuddy(plugin, liveState);
        driveDevice(*device, *plugin, state);
    } catch (const std::exception& error) {
        // Only this device is skipped. The loop over the chain goes on with the next device.
        reportPluginError(static_cast<std::int64_t>(device->getId()), device->getClassName(), error);
    }
}

void PluginManager::driveDevice(live::AbletonDeviceRepresentation& device, Plugin& plugin,
                                const live::TransportState& state) {
    // Clearing the flag right after the reset keeps the next frame from resetting again for the
    // same announcement.
    if (device.hasClassChanged()) {
        plugin.reset();
        device.clearClassChanged();
        if (delegate != nullptr)
            delegate->pluginReset(&plugin);
    }
    const auto modulators = device.getModulators();
    for (const auto& [key, modulator] : modulators)
        plugin.modulatorChanged(key, modulator);
    // The buffer is emptied even when the plug-in throws, so a faulty plug-in cannot let
    // notes pile up.
    const auto notes = device.getNoteBuffer();
    device.clearNoteBuffer();
    plugin.processNotes(state, notes);
    const auto parameters = device.getParams();
    // Every parameter is passed every frame, whether or not its value changed.
    for (const auto& parameter : parameters)
        plugin.parameterChanged(parameter->getName(), parameter);
    plugin.update(state);
}

void PluginManager::pairBuddy(const std::shared_ptr<Plugin>& plugin, live::LiveState& liveState) {
    auto* buddyPlugin = dynamic_cast<BuddyPlugin*>(plugin.get());
    // Nothing to do for id 0, or while a partner is still alive. Once the partner is destroyed its
    // weak pointer expires and pairing runs again.
    if (buddyPlugin == nullptr || buddyPlugin->getBuddyId() == 0 || buddyPlugin->getBuddy() != nullptr)
        return;
    const auto partnerDevice =
        liveState.getOrCreateDevice(static_cast<std::uint64_t>(buddyPlugin->getBuddyId()));
    // The partner's plug-in may be created here, even for a device that is not accepted or not in
    // any chain.
    const auto partner = getOrCreatePlugin(partnerDevice);
    // Only a real plug-in pairs: never the buddy itself, never another buddy.
    if (partner == nullptr || dynamic_cast<BuddyPlugin*>(partner.get()) != nullptr)
        return;
    // Both links are weak pointers, so the pair keeps neither side alive.
    buddyPlugin->setBuddy(partner);
    partner->setBuddy(plugin);
}

std::shared_ptr<Plugin> PluginManager::getPlugin(const live::AbletonDeviceRepresentation& device) const {
    const auto found = plugins.find(static_cast<std::int64_t>(device.getId()));
    // A class mismatch means the device announced another class. The old plug-in is hidden here
    // and erased by getOrCreatePlugin.
    if (found == plugins.end() || found->second.className != device.getClassName())
        return nullptr;
    return found->second.plugin;
}

std::shared_ptr<Plugin> PluginManager::getOrCreatePlugin(const DevicePointer& device) {
    // A device with an unknown class, a null class name or version -1 gets no plug-in.
    if (!device->isClassKnown() || device->getClassName().isNull() || device->getVersion() == -1)
        return nullptr;
    const auto id = static_cast<std::int64_t>(device->getId());
    if (const auto found = plugins.find(id); found != plugins.end()) {
        if (found->second.className == device->getClassName())
            return found->second.plugin;
        // The old plug-in is erased, but nothing is made in this call. The new class's plug-in is
        // created on the next call, typically the next frame.
        plugins.erase(found);
        return nullptr;
    }
    // The key joins class name and version, so a version-2 device never gets a factory registered
    // for version 1.
    const auto factory = factories.find(PluginIdentifier(device->getClassName(), device->getVersion()));
    if (factory == factories.end())
        return nullptr;
    auto plugin = factory->second(device);
    // A factory may return null. The device then stays without a plug-in, and the factory is asked
    // again on each later call.
    if (plugin == nullptr)
        return nullptr;
    plugins.emplace(id, PluginEntry{device->getClassName(), plugin});
    if (delegate != nullptr)
        delegate->pluginCreated(plugin.get());
    return plugin;
}

bool PluginManager::isSidechainSource(const TrackOutputKey& key) const {
    // A linear scan over every plug-in and every recorded input. For many queries in one frame,
    // getSidechainSources gathers them all at once.
    return std::any_of(plugins.begin(), plugins.end(), [&key](const auto& entry) {
        const auto& sidechains = entry.second.plugin->getSidechains();
        return std::any_of(sidechains.begin(), sidechains.end(),
                           [&key](const auto& sidechain) { return sidechain.second == key; });
    });
}

std::unordered_set<TrackOutputKey> PluginManager::getSidechainSources() const {
    std::unordered_set<TrackOutputKey> sources;
    for (const auto& [id, entry] : plugins)
        for (const auto& [input, key] : entry.plugin->getSidechains())
            sources.insert(key);
    return sources;
}

void PluginManager::forEachPlugin(const std::function<void(Plugin&)>& call) {
    // A copy, so that nothing a plug-in does can change the walk under it.
    const auto snapshot = plugins;
    for (const auto& [id, entry] : snapshot) {
        try {
            call(*entry.plugin);
        } catch (const std::exception& error) {
            reportPluginError(id, entry.className, error);
        }
    }
}

void PluginManager::resetAll() {
    forEachPlugin([](Plugin& plugin) { plugin.reset(); });
}

void PluginManager::transportStarted(const live::TransportState& state) {
    // Every plug-in is reset before any of them hears that playback began.
    resetAll();
    forEachPlugin([&state](Plugin& plugin) { plugin.transportStarted(state); });
}

void PluginManager::transportStopped(const live::TransportState& state) {
    forEachPlugin([&state](Plugin& plugin) { plugin.transportStopped(state); });
}

void PluginManager::transportJumped(const live::TransportState& state) {
    // A jump while stopped resets every plug-in first. A jump during playback leaves their state
    // alone.
    if (!state.isPlaying())
        resetAll();
    forEachPlugin([&state](Plugin& plugin) { plugin.transportJumped(state); });
}

void PluginManager::reportPluginError(std::int64_t deviceId, Symbol className, const std::exception& error) {
    Console::write(ConsoleMessage(2, "Plug-in " + className.toString() + " of device " +
                                         std::to_string(deviceId) + " failed: " + error.what()));
}

} // namespace quenlark::foundation
