// The device chain walk: effects, effect racks, instruments and instrument racks.
#include "engine/frame/LiveEngine.h"

#include "engine/mixing/Opacity.h"
#include "engine/plugins/Effect.h"
#include "engine/plugins/Instrument.h"
#include "engine/settings/TrackSettings.h"
#include "foundation/live/model/WalkLimits.h"
#include "foundation/util/OverflowProtector.h"

#include <algorithm>
#include <stdexcept>

using quenlark::foundation::OverflowProtector;
using quenlark::foundation::PluginManager;
using namespace quenlark::foundation::live;

namespace {

// A chain plays when it is unmuted or soloed and no other chain's solo silences it. So muted and
// soloed counts as audible, while a chain muted via solo never does.
bool isAudible(const Chain& chain) {
    return (!chain.getMute() || chain.getSolo()) && !chain.getMutedViaSolo();
}

// Runs one plug-in render; a plug-in that throws is reported and counts as not having
// rendered, so the walk goes on as if the device were not there.
template <typename Render>
bool renderGuarded(const AbletonDeviceRepresentation& device, Render&& render) {
    try {
        render();
        return true;
    } catch (const std::exception& error) {
        PluginManager::reportPluginError(static_cast<std::int64_t>(device.getId()), device.getClassName(),
                                         error);
    } catch (...) {
        PluginManager::reportPluginError(static_cast<std::int64_t>(device.getId()), device.getClassName(),
                                         std::runtime_error("unknown error"));
    }
    return false;
}

} // namespace

// True when any device's plug-in reports getAlwaysActive() equal to value; every caller here
// passes 1. Devices without a plug-in and a null chain give false.
bool LiveEngine::hasAlwaysActivePlugin(const Chain* chain, int value) const {
    if (chain == nullptr)
        return false;
    const auto& devices = chain->getDevices();
    return std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
        const auto plugin = getPluginManager().getPlugin(*device);
        return plugin != nullptr && plugin->getAlwaysActive() == value;
    });
}

// Each effect reads getOther() and writes getCurrent(), and a swap after a successful render makes
// its output the next input. So the input must sit in getOther() on entry, and the closing swap
// leaves the last output in getCurrent(). With no effect rendered, or a null chain, that swap
// hands the input back unchanged.
void LiveEngine::renderChain(const Chain* chain, const TransportState& transport, DoubleBuffer& buffer,
                             int rackDepth) {
    if (chain != nullptr) {
        // A copy: a plug-in may change the Live set while it renders.
        const auto devices = chain->getDevices();
        for (const auto& device : devices) {
            if (device->getRole() != RoleEffect || !device->isActive())
                continue;
            if (device->getIsRack()) {
                renderRackChains(*device, transport, buffer, rackDepth + 1);
                // The rack leaves its mix in getCurrent(), and this swap makes it the next
                // effect's input.
                buffer.swap();
            } else if (renderEffect(*device, transport, buffer)) {
                buffer.swap();
            }
        }
    }
    buffer.swap();
}

bool LiveEngine::renderEffect(const Device& device, const TransportState& transport, DoubleBuffer& buffer) {
    const auto plugin = getPluginManager().getPlugin(device);
    auto* effect = dynamic_cast<Effect*>(plugin.get());
    if (effect == nullptr)
        return false;
    const auto sidechains = effect->getSidechainTextures(renderCache.getTaps());
    return renderGuarded(
        device, [&] { effect->render(transport, buffer.getOther(), buffer.getCurrent(), sidechains); });
}

// The rack's pool is 32-bit when its input is, or when any chain that can draw asks for 32-bit
// frame buffers. Such a chain has an always-active plug-in, or is audible, video-unmuted and holds
// video devices.
bool LiveEngine::poolIsFloat(const std::vector<std::shared_ptr<Chain>>& chains, bool inputIsFloat) const {
    return inputIsFloat || std::any_of(chains.begin(), chains.end(), [this](const auto& chain) {
               const TrackSettings settings(chain.get());
               const bool contributes =
                   hasAlwaysActivePlugin(chain.get(), 1) ||
                   (isAudible(*chain) && chain->hasVideoDevices() && !settings.muteVideo());
               return contributes && settings.use32BitFbos();
           });
}

void LiveEngine::renderRackChains(const Device& rack, const TransportState& transport, DoubleBuffer& buffer,
                                  int rackDepth) {
    // A rack listed inside itself, or racks nested past belief, as only a faulty peer
    // sends, stop nesting here.
    OverflowProtector guard(&rack, walkRevisitLimit);
    const auto chains = rack.getChains();
    if (guard.hasOverflowed() || rackDepth > walkDepthLimit || chains.empty()) {
        // This swap pairs with the one renderChain makes after the call, so the skipped rack
        // leaves the input in getOther().
        buffer.swap();
        return;
    }
    // The rack's output is built up in getCurrent() by blending each chain over a cleared picture,
    // while the rack input stays readable in getOther() for every chain.
    buffer.getCurrent()->clear();
    const auto pool =
        renderCache.getOrCreateBuffer(rack.getId(), poolIsFloat(chains, buffer.getCurrent()->isFloat32()));
    for (const auto& chain : chains) {
        const TrackSettings settings(chain.get());
        if (!isAudible(*chain) || settings.muteVideo())
            continue;
        const float weight = getChainWeight(*chain);
        // With linked volume, a chain at zero weight is left out unless an always-active plug-in
        // must keep running; !(weight > 0) also drops a NaN weight.
        if (settings.linkVolume() && !(weight > 0.0f) && !hasAlwaysActivePlugin(chain.get(), 1))
            continue;
        // The input is copied into the shared pool and swapped to getOther() as renderChain needs,
        // and the second swap moves the chain's output there for the blend. A chain without video
        // devices blends the rack input itself.
        if (chain->hasVideoDevices()) {
            copyFbo(buffer.getOther(), pool->getCurrent());
            pool->swap();
            renderChain(chain.get(), transport, *pool, rackDepth);
            pool->swap();
            blend(pool->getOther(), buffer.getCurrent(), weight, settings.blendMode());
        } else {
            blend(buffer.getOther(), buffer.getCurrent(), weight, settings.blendMode());
        }
    }
}

// Only the chain's first instrument device counts, so a bypassed one means nothing is drawn even
// when a later instrument is active. Whenever nothing renders, the target stays as the caller
// handed it.
void LiveEngine::renderInstrument(const Chain* chain, const TransportState& transport,
                                  const FboPointer& target, int rackDepth) {
    if (chain == nullptr)
        return;
    const auto devices = chain->getDevices();
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [](const auto& device) { return device->getRole() == RoleInstrument; });
    if (found == devices.end() || !(*found)->isActive())
        return;
    const auto& device = **found;
    if (device.getIsRack()) {
        renderInstrumentRack(device, transport, target, rackDepth + 1);
        return;
    }
    const auto plugin = getPluginManager().getPlugin(device);
    auto* instrument = dynamic_cast<Instrument*>(plugin.get());
    if (instrument == nullptr)
        return;
    const auto sidechains = instrument->getSidechainTextures(renderCache.getTaps());
    if (!renderGuarded(device, [&] { instrument->render(transport, target, sidechains); }))
        target->clear(); // whatever the failed instrument drew is not its picture
}

// Chains are blended onto the target as it stands (the MIDI track and the rack pool clear it
// first). An always-active plug-in lets a chain through even when muted, without video devices or
// at zero weight.
void LiveEngine::renderInstrumentRack(const Device& rack, const TransportState& transport,
                                      const FboPointer& target, int rackDepth) {
    OverflowProtector guard(&rack, walkRevisitLimit);
    if (guard.hasOverflowed() || rackDepth > walkDepthLimit || !rack.hasAudibleVideoDevices())
        return;
    const auto chains = rack.getChains();
    const auto pool = renderCache.getOrCreateBuffer(rack.getId(), poolIsFloat(chains, target->isFloat32()));
    for (const auto& chain : chains) {
        const TrackSettings settings(chain.get());
        const float weight = getChainWeight(*chain);
        if (!hasAlwaysActivePlugin(chain.get(), 1)) {
            if (!isAudible(*chain) || !chain->hasVideoDevices() || settings.muteVideo())
                continue;
            if (settings.linkVolume() && !(weight > 0.0f))
                continue;
        }
        // Each chain starts from a cleared pool. The instrument draws into getCurrent(), the swap
        // makes that the effects' input, and the second swap leaves their output in getOther() for
        // the blend.
        pool->getCurrent()->clear();
        renderInstrument(chain.get(), transport, pool->getCurrent(), rackDepth);
        pool->swap();
        renderChain(chain.get(), transport, *pool, rackDepth);
        pool->swap();
        blend(pool->getOther(), target, weight, settings.blendMode());
    }
}
