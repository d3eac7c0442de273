/*
 * Keeps a mirrored device's bookkeeping. Rack chains are held by weak pointer, and each listed
 * chain gets a rack listing from the shared state; unlistChains removes these listings on
 * relisting and on destruction. Parameters reset when the class changes, notes are buffered up to
 * a cap, and replies go out through the current sender.
 */
#include "foundation/live/model/AbletonDeviceRepresentation.h"

#include "foundation/live/model/Chain.h"
#include "foundation/live/model/IdList.h"
#include "foundation/live/model/LiveSender.h"
#include "foundation/live/model/LiveState.h"
#include "foundation/live/model/WalkLimits.h"
#include "foundation/live/osc/LinkDiagnostics.h"

#include <algorithm>

namespace quenlark::foundation::live {

AbletonDeviceRepresentation::~AbletonDeviceRepresentation() {
    unlistChains();
}

// Expired chains are skipped, so the result can be shorter than the list that was set.
std::vector<std::shared_ptr<Chain>> AbletonDeviceRepresentation::getChains() const {
    std::vector<std::shared_ptr<Chain>> listed;
    listed.reserve(chains.size());
    for (const auto& chain : chains)
        if (auto held = chain.lock())
            listed.push_back(std::move(held));
    return listed;
}

void AbletonDeviceRepresentation::setChains(LiveState& state, const std::vector<uint64_t>& ids) {
    // Old chains are unlisted before the new ones are listed, so every add is matched by one
    // remove, here or in the destructor.
    unlistChains();
    chains = objectsForIds(ids, [&](uint64_t chainId) {
        auto chain = state.getOrCreateChain(chainId);
        chain->addRackListing();
        return std::weak_ptr<Chain>(chain);
    });
}

void AbletonDeviceRepresentation::unlistChains() {
    // Only chains still alive can be unlisted; expired entries are simply dropped by the clear.
    for (const auto& chain : getChains())
        chain->removeRackListing();
    chains.clear();
}

void AbletonDeviceRepresentation::setClass(Symbol newClassName) {
    classKnown = true;
    // The same class arriving again keeps the existing parameters and their bindings.
    if (newClassName != className) {
        className = newClassName;
        params.clear();
    }
    classChanged = true;
}

std::shared_ptr<DeviceParam> AbletonDeviceRepresentation::getOrCreateParam(Symbol paramName) {
    return getOrCreateParamIn(params, paramName);
}

void AbletonDeviceRepresentation::removeParams(const std::vector<std::shared_ptr<DeviceParam>>& toRemove) {
    std::erase_if(params, [&](const auto& param) {
        return std::find(toRemove.begin(), toRemove.end(), param) != toRemove.end();
    });
}

std::shared_ptr<DeviceModulator> AbletonDeviceRepresentation::getOrCreateModulator(Symbol key) {
    auto& modulator = modulators[key];
    if (modulator == nullptr)
        modulator = std::make_shared<DeviceModulator>();
    return modulator;
}

void AbletonDeviceRepresentation::addNote(std::shared_ptr<Note> note) {
    if (noteBuffer.size() < maxBufferedNotes) {
        noteBuffer.push_back(std::move(note));
        return;
    }
    // Once the buffer is full, later notes are dropped silently until clearNoteBuffer resets the
    // flag.
    if (overflowReported)
        return;
    overflowReported = true;
    writeDiagnostic("Note buffer overflow in device " + name.toStdString() + ". More than " +
                    std::to_string(maxBufferedNotes) + " notes in buffer");
}

void AbletonDeviceRepresentation::clearNoteBuffer() {
    noteBuffer.clear();
    overflowReported = false;
}

bool AbletonDeviceRepresentation::hasAudibleVideoDevices() const {
    for (const auto& chain : getChains()) {
        // A chain is audible when it is unmuted or soloed and not silenced by another chain's
        // solo; muted but soloed counts as audible.
        const bool audible = (!chain->getMute() || chain->getSolo()) && !chain->getMutedViaSolo();
        if (!audible)
            continue;
        // The guard bounds how often the walk revisits chains; reaching that limit is answered as
        // if a video device were found.
        HasVideoDevicesOverflowProtector guard(chain.get(), walkRevisitLimit);
        if (guard.hasOverflowed() || chain->anyDeviceIsVideo(1))
            return true;
    }
    return false;
}

void AbletonDeviceRepresentation::send(const std::string& field) const {
    send(field, {});
}

void AbletonDeviceRepresentation::send(const std::string& field,
                                       const std::vector<OscOutValue>& values) const {
    auto* sender = LiveSender::getCurrent();
    // Nothing is sent when there is no current sender or the id has no wire form.
    const auto deviceId = wireDeviceId(id);
    if (sender != nullptr && deviceId)
        sender->sendToDevice(*deviceId, field, values);
}

} // namespace quenlark::foundation::live
